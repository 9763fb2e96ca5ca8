#pragma once
// The host side of the benchmarks that run the service: a 480x800 frame, a
// form carrying the banner and the service constructed on them, on the
// virtual clock so that no timer of the service fires while it is measured.
// Its server address has nobody listening: nothing the service sends gets
// an answer. Releases the service and returns to real time when it goes.

#include <memory>

#include "QEXService.h"
#include "vuna/ui/controls/Form.h"
#include "vuna/ui/controls/Frame.h"

namespace bench {

class BenchHost {
public:
    BenchHost();
    ~BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    bool IsReady() const { return m_ready; }
    Tavro::QEXService& Service() const { return *Tavro::QEXService::getInstance(); }
    Osp::Ui::Controls::Frame& Frame() const { return *m_frame; }
    Osp::Ui::Controls::Form& Form() const { return *m_pForm; }

    // Runs what the event loop has ready (failed reports and the like).
    static void Drain();

private:
    std::unique_ptr<Osp::Ui::Controls::Frame> m_frame;
    Osp::Ui::Controls::Form* m_pForm = nullptr;  // owned by the frame
    bool m_ready = false;
};

}  // namespace bench
