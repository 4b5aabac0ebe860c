// The system's requests to end reach the program as a Qt signal in its event
// loop; the handlers before are back once the listener is gone.
#include "platform/termination_signals.h"
#include "tests/support/wait_until.h"

#include <csignal>

#include <gtest/gtest.h>

namespace {

class TerminationSignalsTest : public ::testing::TestWithParam<int> {};

TEST_P(TerminationSignalsTest, ArrivesInTheEventLoopOnce)
{
    plat::TerminationSignals ending;
    ASSERT_TRUE(ending.isListening());
    QList<int> received;
    QObject::connect(&ending, &plat::TerminationSignals::received, [&](int s) { received.append(s); });
    ASSERT_EQ(::raise(GetParam()), 0);
    EXPECT_TRUE(received.isEmpty()); // not from inside the handler
    ASSERT_TRUE(testing_support::waitUntil([&] { return !received.isEmpty(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(received, QList<int>{GetParam()});
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalsTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup");
                         });

void elsewhere(int) {}

TEST(TerminationSignals, PutsThePreviousHandlersBack)
{
    struct sigaction mine {};
    mine.sa_handler = elsewhere;
    sigemptyset(&mine.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &mine, &before), 0);
    {
        plat::TerminationSignals ending;
        struct sigaction during {};
        ::sigaction(SIGHUP, nullptr, &during);
        EXPECT_NE(during.sa_handler, &elsewhere);
        // A second listener while one listens stays deaf rather than steal the signals.
        plat::TerminationSignals second;
        EXPECT_FALSE(second.isListening());
    }
    struct sigaction after {};
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, &elsewhere);
    ::sigaction(SIGHUP, &before, nullptr);
}

} // namespace
