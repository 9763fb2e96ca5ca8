#pragma once
// The host side of the benchmarks that run the service: a 480x800 frame, a
// form carrying the banner and the service constructed on them, with the
// sample app's resource folder (the service's button faces and pins), on
// the virtual clock so that no timer of the service fires while it is
// measured.
// Its server address has nobody listening: nothing the service sends gets
// an answer. Releases the service and returns to real time when it goes.

#include <memory>
#include <string>

#include "QEXService.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace bench {

class BenchHost {
public:
    // With construct, the service is constructed at once against an address
    // nobody listens on; else it waits for ConstructService.
    explicit BenchHost(bool construct = true);
    ~BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    bool IsReady() const { return m_ready; }
    // The service's Constructor on the frame and form, against the ad
    // server at address ("http://127.0.0.1:PORT"); its result.
    result ConstructService(const std::string& address);
    Tavro::QEXService& Service() const { return *Tavro::QEXService::getInstance(); }
    Osp::Ui::Controls::Frame& Frame() const { return *m_frame; }
    Osp::Ui::Controls::Form& Form() const { return *m_pForm; }

    // Runs what the event loop has ready (failed reports and the like).
    static void Drain();
    // "http://127.0.0.1:PORT" of a port that was free a moment ago:
    // connections to it are refused.
    static std::string ClosedAddress();

private:
    std::unique_ptr<Osp::Ui::Controls::Frame> m_frame;
    Osp::Ui::Controls::Form* m_pForm = nullptr;  // owned by the frame
    bool m_screenReady = false;  // the frame and the form
    bool m_ready = false;        // and the service constructed
};

}  // namespace bench
