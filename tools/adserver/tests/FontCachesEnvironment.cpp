// Frees cairo's and fontconfig's process-wide font caches after the last test, so the leak
// checker sees only what the tests themselves leave behind.
#include "PictureMaker.h"

#include <gtest/gtest.h>

namespace adserver { namespace {

class FontCachesEnvironment : public ::testing::Environment {
public:
    void TearDown() override { PictureMaker::ReleaseFontCaches(); }
};

const ::testing::Environment* const REGISTERED = ::testing::AddGlobalTestEnvironment(new FontCachesEnvironment);

}}  // namespace adserver
