/*
 * Sets up and tears down the host that the service benchmarks run in. The constructor pins the
 * device clock to a fixed virtual start time, may install an app resource folder, and builds a
 * frame with a form added to it; only then, if asked, does it construct the service and drain the
 * event loop. ConstructService refuses with E_INVALID_STATE until the frame and form are in place.
 * The destructor releases the service, then the frame, drains the loop, clears the app install and
 * returns to real time.
 */
#include "BenchHost.h"

#include <string>

#include "TestHttpServer.h"
#include "vuna/base/DateTime.h"
#include "vuna/base/EventLoop.h"
#include "vuna/device/Apps.h"
#include "vuna/device/DeviceClock.h"

namespace bench {

BenchHost::BenchHost(bool construct)
{
    using VunaDevice::DeviceClock;
    Osp::Base::DateTime start;
    start.SetValue(2011, 4, 3, 17, 8, 52);
    DeviceClock::UseVirtualTime(start);
#if defined(BENCH_APP_RES_DIR)
    VunaDevice::Apps::Install(L"bench", L"1.0", BENCH_APP_RES_DIR);
#endif

    m_frame.reset(new Osp::Ui::Controls::Frame());
    // A failure here or below leaves m_screenReady false, so a later ConstructService returns
    // E_INVALID_STATE and IsReady stays false.
    if (IsFailed(m_frame->Construct(Osp::Ui::Controls::SCREEN_PROFILE_HIGH))) {
        return;
    }
    m_pForm = new Osp::Ui::Controls::Form();
    if (IsFailed(m_pForm->Construct(L"Host", true, false))) {
        delete m_pForm;
        m_pForm = nullptr;
        return;
    }
    if (IsFailed(m_frame->AddControl(*m_pForm))) {
        return;
    }
    m_screenReady = true;
    if (construct) {
        ConstructService(ClosedAddress());
        // Runs whatever construction left pending, so it does not spill into the first measured
        // round.
        Drain();
    }
}

result BenchHost::ConstructService(const std::string& address)
{
    Tavro::QEXService* pService = Tavro::QEXService::getInstance();
    if (!m_screenReady || pService == nullptr) {
        return E_INVALID_STATE;
    }
    const result r = pService->Constructor(nullptr, m_frame.get(), m_pForm, 39.9526, -75.1652, L"bench", "bench",
                                           "bench-secret", address.c_str(), L"US", "coffee",
                                           Osp::Graphics::Point(0, 100), Osp::Graphics::Point(-1, -1));
    m_ready = !IsFailed(r);
    return r;
}

BenchHost::~BenchHost()
{
    Tavro::QEXService::releaseInstance();
    m_frame.reset();
    Drain();
    VunaDevice::Apps::Install(L"", L"", "");
    VunaDevice::DeviceClock::UseRealTime();
}

std::string BenchHost::ClosedAddress()
{
    return "http://127.0.0.1:" + std::to_string(VunaTest::FreePort());
}

void BenchHost::Drain()
{
    // Stops after 100 rounds even if events keep arriving, so a handler that keeps posting cannot
    // hang the benchmark.
    for (int i = 0; i < 100 && Osp::Base::Runtime::EventLoop::RunPending() > 0; ++i) {
    }
}

}  // namespace bench
