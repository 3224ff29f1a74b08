#include "routes/search_method.h"

#include <gtest/gtest.h>

// The window's method selector and the CLI's --method name one method each way; an
// index the selector does not list (nothing selected) falls back to evolution.
TEST(SearchMethod, IndexAndNameReadBackAsTheSameMethod)
{
    for (const SearchMethod m : {SearchMethod::Evolution, SearchMethod::Optimal}) {
        EXPECT_EQ(methodAtIndex(methodIndex(m)), m);
        EXPECT_EQ(methodFromName(methodName(m)), m);
    }
    EXPECT_NE(methodIndex(SearchMethod::Evolution), methodIndex(SearchMethod::Optimal));
    EXPECT_EQ(methodIndex(SearchMethod::Evolution), 0);  // the selector's first entry, as settings keep it
    for (const int none : {-1, 2, 100})
        EXPECT_EQ(methodAtIndex(none), SearchMethod::Evolution) << none;
    EXPECT_EQ(methodFromName("Optimal"), std::nullopt);  // names are exact; the CLI folds case itself
}
