#include "BenchHost.h"

#include <string>

#include <boost/asio/ip/tcp.hpp>

#include "vuna/base/Clock.h"
#include "vuna/base/DateTime.h"
#include "vuna/base/EventLoop.h"

namespace bench {

namespace {

// A loopback port that was free a moment ago: connections to it are refused.
int ClosedPort()
{
    boost::asio::ip::tcp::acceptor acceptor(Osp::Base::Runtime::EventLoop::GetContext());
    const boost::asio::ip::tcp::endpoint endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(endpoint.protocol());
    acceptor.bind(endpoint);
    return acceptor.local_endpoint().port();
}

}  // namespace

BenchHost::BenchHost()
{
    using Osp::Base::Runtime::Clock;
    Osp::Base::DateTime start;
    start.SetValue(2011, 4, 3, 17, 8, 52);
    Clock::UseVirtualTime(start);

    m_frame.reset(new Osp::Ui::Controls::Frame());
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
    Tavro::QEXService* pService = Tavro::QEXService::getInstance();
    if (pService == nullptr) {
        return;
    }
    const std::string address = "127.0.0.1:" + std::to_string(ClosedPort());
    m_ready = !IsFailed(pService->Constructor(nullptr, m_frame.get(), m_pForm, 39.9526, -75.1652, L"bench", "bench",
                                              "bench-secret", address.c_str(), L"US", "coffee",
                                              Osp::Graphics::Point(0, 100), Osp::Graphics::Point(-1, -1)));
    Drain();
}

BenchHost::~BenchHost()
{
    Tavro::QEXService::releaseInstance();
    m_frame.reset();
    Drain();
    Osp::Base::Runtime::Clock::UseRealTime();
}

void BenchHost::Drain()
{
    for (int i = 0; i < 100 && Osp::Base::Runtime::EventLoop::RunPending() > 0; ++i) {
    }
}

}  // namespace bench
