#include "SampleWalk.h"

#include <iterator>

#include "vuna/base/StringUtil.h"

namespace TavroSample {

namespace {

struct WalkStep {
    bool hasFix;
    double northDegrees;  // offsets from the start, a few hundred metres at most
    double eastDegrees;
};

// A loop through the blocks round the start; every third step the phone
// has lost its fix (under a bridge, in a station).
const WalkStep WALK[] = {
    {true, 0.0, 0.0},  {true, 0.0004, 0.0006}, {false, 0.0, 0.0},      {true, 0.0009, 0.0011}, {true, 0.0013, 0.0017},
    {false, 0.0, 0.0}, {true, 0.0008, 0.0021}, {true, 0.0003, 0.0012}, {false, 0.0, 0.0},
};

}  // namespace

SampleWalk::SampleWalk(double startLatitude, double startLongitude, const std::string& keyword)
    : m_startLatitude(startLatitude), m_startLongitude(startLongitude), m_keyword(keyword)
{}

void SampleWalk::OnAdLocationRequested(double& latitude, double& longitude, Osp::Base::String& keyword)
{
    const WalkStep& step = WALK[m_step % std::size(WALK)];
    ++m_step;
    std::string answeredKeyword;
    double gpsLatitude = 0.0;
    double gpsLongitude = 0.0;
    // A position the GPS source has wins over the walk.
    const bool hasGps = m_gps && m_gps(gpsLatitude, gpsLongitude);
    if (hasGps || step.hasFix) {
        latitude = hasGps ? gpsLatitude : m_startLatitude + step.northDegrees;
        longitude = hasGps ? gpsLongitude : m_startLongitude + step.eastDegrees;
        answeredKeyword = m_keyword;
        if (IsFailed(Osp::Base::Utility::StringUtil::Utf8ToString(m_keyword, keyword))) {
            keyword.Clear();
            answeredKeyword.clear();
        }
    }
    if (m_observer) {
        m_observer(latitude, longitude, answeredKeyword);
    }
}

}  // namespace TavroSample
