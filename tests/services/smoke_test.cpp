#include "services/SqlQuote.h"

#include <gtest/gtest.h>

TEST(SqlQuote, DoublesQuotes) { EXPECT_EQ(SqlText(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'")); }
