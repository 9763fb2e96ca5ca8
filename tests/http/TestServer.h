#pragma once
// The library's tests talk to the same test server on 127.0.0.1 as the
// platform's tests, and drive the event loop with the same helpers.

#include "RunLoop.h"
#include "TestHttpServer.h"

namespace TavroTest {

using VunaTest::DrainEventLoop;
using VunaTest::ReceivedRequest;
using VunaTest::RunUntil;
using VunaTest::ServerConnection;
using VunaTest::TestHttpServer;

}  // namespace TavroTest
