#pragma once
// The sample's answer to the library's position requests: a short walk round
// the start position, one step per request. Some steps have no GPS fix; the
// app then leaves the position at 0 so that the library keeps the last one.
// Once the device's GPS receiver has a position (the simulator's gps step),
// that position is the answer.

#include <cstddef>
#include <functional>
#include <string>

#include "IAdLocationListener.h"

namespace TavroSample {

class SampleWalk : public Tavro::IAdLocationListener {
public:
    // What the app answered: the position and keyword, (0, 0) and "" without a fix.
    typedef std::function<void(double latitude, double longitude, const std::string& keyword)> AnswerObserver;

    SampleWalk(double startLatitude, double startLongitude, const std::string& keyword);

    void OnAdLocationRequested(double& latitude, double& longitude, Osp::Base::String& keyword) override;

    void SetAnswerObserver(AnswerObserver observer) { m_observer = std::move(observer); }
    std::size_t GetStepCount() const { return m_step; }

private:
    double m_startLatitude;
    double m_startLongitude;
    std::string m_keyword;
    std::size_t m_step = 0;
    AnswerObserver m_observer;
};

}  // namespace TavroSample
