#pragma once
// The sample's answer to the library's position requests: a short walk round
// the start position, one step per request. Some steps have no GPS fix; the
// app then leaves the position at 0 so that the library keeps the last one.
// Once the GPS source its runner gives it has a position (the simulator
// hands in the device's receiver, moved by its gps step), that position is
// the answer.

#include <cstddef>
#include <functional>
#include <string>

#include "IAdLocationListener.h"

namespace TavroSample {

class SampleWalk : public Tavro::IAdLocationListener {
public:
    // What the app answered: the position and keyword, (0, 0) and "" without a fix.
    typedef std::function<void(double latitude, double longitude, const std::string& keyword)> AnswerObserver;

    // The current GPS fix; false while there is none.
    typedef std::function<bool(double& latitude, double& longitude)> GpsSource;

    SampleWalk(double startLatitude, double startLongitude, const std::string& keyword);

    void OnAdLocationRequested(double& latitude, double& longitude, Osp::Base::String& keyword) override;

    void SetAnswerObserver(AnswerObserver observer) { m_observer = std::move(observer); }
    void SetGpsSource(GpsSource source) { m_gps = std::move(source); }
    std::size_t GetStepCount() const { return m_step; }

private:
    double m_startLatitude;
    double m_startLongitude;
    std::string m_keyword;
    std::size_t m_step = 0;
    AnswerObserver m_observer;
    GpsSource m_gps;  // none: the walk alone answers
};

}  // namespace TavroSample
