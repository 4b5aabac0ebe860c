// The command registry: names, replacement, file arguments.
#include "services/CommandRegistry.h"

#include <gtest/gtest.h>

namespace {

// Adding a name that is already registered replaces its handler, so only the second lambda runs.
// The added signal still fires on every add, replacements included, so two adds give a count of 2
// while names() lists "a" once.
TEST(CommandRegistry, RunsTheNewestHandlerAndSaysWhenNothingIsRegistered)
{
    CommandRegistry registry;
    int added = 0;
    QObject::connect(&registry, &CommandRegistry::added, [&] { ++added; });
    int first = 0;
    int second = 0;
    // With nothing registered under the name, run reports false instead of failing.
    EXPECT_FALSE(registry.run(QStringLiteral("a")));
    registry.add(QStringLiteral("a"), [&] { ++first; });
    registry.add(QStringLiteral("a"), [&] { ++second; });
    EXPECT_TRUE(registry.run(QStringLiteral("a")));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(registry.names(), QStringList{QStringLiteral("a")});
    // An empty handler counts as nothing to run.
    registry.add(QStringLiteral("b"), {});
    EXPECT_FALSE(registry.run(QStringLiteral("b")));
}

TEST(CommandRegistry, FileCommandsGetTheirFileAndAnEmptyPathWithoutOne)
{
    CommandRegistry registry;
    QStringList got;
    // The handler gets the second argument of run as its path.
    registry.addWithFile(QStringLiteral("iptc.editFile"), [&](const QString& path) { got << path; });
    EXPECT_TRUE(registry.run(QStringLiteral("iptc.editFile"), QStringLiteral("/f/O'Brien 1.jpg")));
    // Run without a path still calls the file handler, which receives a null QString, the second
    // entry expected below.
    EXPECT_TRUE(registry.run(QStringLiteral("iptc.editFile")));
    EXPECT_EQ(got, (QStringList{QStringLiteral("/f/O'Brien 1.jpg"), QString()}));
}

TEST(CommandRegistry, AHandlerMayReplaceItselfWhileItRuns)
{
    CommandRegistry registry;
    int later = 0;
    // The running handler re-registers its own name. The first run must finish after its handler
    // was replaced, and the second run calls only the new handler, so later ends at 1.
    registry.add(QStringLiteral("x"), [&] { registry.add(QStringLiteral("x"), [&] { ++later; }); });
    EXPECT_TRUE(registry.run(QStringLiteral("x")));
    EXPECT_TRUE(registry.run(QStringLiteral("x")));
    EXPECT_EQ(later, 1);
}

} // namespace
