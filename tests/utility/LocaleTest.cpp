/*
 * Tests CLocale's number formatting: integers and doubles with a thousands separator, a grouping
 * string and a decimal point, under two fixed locales, under arbitrary grouping strings, and under
 * a default constructor that reads the environment's locale. ScopedEnv sets LC_ALL or LOCPATH only
 * around each default construction and restores the earlier values, so later tests see the
 * environment unchanged. The last test replaces the shared program locale and puts the saved copy
 * back, because other tests in the same process may format through it.
 */
#include "utility/Locale.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "tests/common/TempDir.h"

namespace {

// The tests read the constructor arguments as thousands separator, decimal point, then a grouping
// string of group sizes, one byte each; a lone "\3" keeps repeating groups of three.
const CLocale kEnglish(",", ".", "\3");
const CLocale kGerman(".", ",", "\3");

struct IntCase {
    std::int64_t value;
    const char* english;
    const char* german;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.value; }

class FormatInteger : public ::testing::TestWithParam<IntCase> {};

TEST_P(FormatInteger, GroupsDigitsInThrees)
{
    const auto& c = GetParam();
    EXPECT_EQ(kEnglish.FormatNumber(c.value), c.english);
    EXPECT_EQ(kGerman.FormatNumber(c.value), c.german);
    // The int32 overload is tried only for values that fit, so the int64 extremes exercise just
    // the 64-bit path.
    if (c.value >= INT32_MIN && c.value <= INT32_MAX) {
        EXPECT_EQ(kEnglish.FormatNumber(static_cast<std::int32_t>(c.value)), c.english);
    }
}

// The most negative value of each width must still get its minus sign and every digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatInteger,
    ::testing::Values(IntCase{0, "0", "0"}, IntCase{7, "7", "7"}, IntCase{999, "999", "999"},
                      IntCase{1000, "1,000", "1.000"}, IntCase{-999, "-999", "-999"},
                      IntCase{-1000, "-1,000", "-1.000"}, IntCase{-1234567, "-1,234,567", "-1.234.567"},
                      IntCase{2147483647, "2,147,483,647", "2.147.483.647"},
                      IntCase{-2147483647 - 1, "-2,147,483,648", "-2.147.483.648"},
                      IntCase{INT64_MAX, "9,223,372,036,854,775,807", "9.223.372.036.854.775.807"},
                      IntCase{INT64_MIN, "-9,223,372,036,854,775,808", "-9.223.372.036.854.775.808"}));

struct GroupingCase {
    const char* grouping;
    std::int64_t value;
    const char* expected;
};

// PrintToString escapes the grouping bytes, which are control characters such as \3, so a failure
// names them visibly.
void PrintTo(const GroupingCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.grouping)) << " " << c.value; }

class Grouping : public ::testing::TestWithParam<GroupingCase> {};

TEST_P(Grouping, FollowsTheGroupingString)
{
    // Sizes apply from the right, and the last size repeats: "\3\2" on 1234567 takes 567, then 34,
    // then 12, giving 12,34,567.
    const CLocale locale(",", ".", GetParam().grouping);
    EXPECT_EQ(locale.FormatNumber(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Grouping,
    ::testing::Values(GroupingCase{"", 1234567, "1234567"},
                      // Indian grouping: three, then twos.
                      GroupingCase{"\3\2", 1234567, "12,34,567"}, GroupingCase{"\3\2", 123456789, "12,34,56,789"},
                      GroupingCase{"\3\2", -100000, "-1,00,000"},
                      // CHAR_MAX ends grouping after the first group.
                      GroupingCase{"\3\x7F", 1234567, "1234,567"}, GroupingCase{"\4", 123456789, "1,2345,6789"}));

TEST(Locale, EmptySeparatorGroupsNothing)
{
    // An empty separator leaves the digits together even though the grouping string asks for
    // threes.
    EXPECT_EQ(CLocale("", ".", "\3").FormatNumber(std::int64_t{1234567}), "1234567");
}

struct DoubleCase {
    double value;
    const char* english;
    const char* german;
};

void PrintTo(const DoubleCase& c, std::ostream* os) { *os << c.value << " as " << c.english; }

class FormatDouble : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(FormatDouble, GivesTwoDecimalsRoundedHalfAwayFromZero)
{
    // A decimal count of -1 gives two decimals here. The table shows 0.005 rounding to 0.01, and
    // -0.004 rounding to 0.00 with no minus sign.
    EXPECT_EQ(kEnglish.FormatNumber(GetParam().value, -1), GetParam().english);
    EXPECT_EQ(kGerman.FormatNumber(GetParam().value, -1), GetParam().german);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatDouble,
    ::testing::Values(DoubleCase{0.0, "0.00", "0,00"}, DoubleCase{12.345, "12.35", "12,35"},
                      DoubleCase{1234.5, "1,234.50", "1.234,50"}, DoubleCase{-1234.5, "-1,234.50", "-1.234,50"},
                      DoubleCase{-12.345, "-12.35", "-12,35"}, DoubleCase{0.004, "0.00", "0,00"},
                      DoubleCase{0.005, "0.01", "0,01"}, DoubleCase{-0.004, "0.00", "0,00"},
                      DoubleCase{99.995, "100.00", "100,00"}, DoubleCase{999999.999, "1,000,000.00", "1.000.000,00"},
                      DoubleCase{100.0 / 3.0, "33.33", "33,33"}, DoubleCase{200.0 / 3.0, "66.67", "66,67"},
                      DoubleCase{1e15, "1,000,000,000,000,000.00", "1.000.000.000.000.000,00"}));

TEST(Locale, DoubleWithOtherDecimalCounts)
{
    // An explicit count rounds to that many places: 1234.5678 gives 1,235 with none and 1,234.568
    // with three, and 2.5 with none gives 3.
    EXPECT_EQ(kEnglish.FormatNumber(1234.5678, 0), "1,235");
    EXPECT_EQ(kEnglish.FormatNumber(1234.5678, 3), "1,234.568");
    EXPECT_EQ(kEnglish.FormatNumber(2.5, 0), "3");
}

// Sets an environment variable for the life of the object and puts back what
// was there before.
class ScopedEnv {
public:
    // Copies any current value into m_old before setenv, because setenv may replace the storage
    // that getenv's pointer refers to.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        // Removes the variable when none existed before, rather than leaving it set to the new
        // value or to empty.
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the caller's pointer is kept, so the name must outlive the object; every caller here
    // passes a string literal.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(Locale, DefaultUnderCLocaleHasNoGrouping)
{
    ScopedEnv env("LC_ALL", "C");
    const CLocale locale;
    EXPECT_EQ(locale.ThousandsSep(), "");
    EXPECT_EQ(locale.DecimalPoint(), ".");
    EXPECT_EQ(locale.FormatNumber(std::int64_t{1234567}), "1234567");
    // With no separator under the C locale, the double keeps its digits together too: 1234.50.
    EXPECT_EQ(locale.FormatNumber(1234.5, -1), "1234.50");
}

TEST(Locale, DefaultWithUnknownLocaleFallsBackToPlainDigits)
{
    // A locale name the system cannot load must not fail construction; the result has C
    // conventions.
    ScopedEnv env("LC_ALL", "xx_NOWHERE.UTF-8");
    const CLocale locale;
    EXPECT_EQ(locale.ThousandsSep(), "");
    EXPECT_EQ(locale.DecimalPoint(), ".");
    EXPECT_EQ(locale.FormatNumber(-1234567), "-1234567");
}

// The user's own conventions reach the default constructor: a German locale,
// compiled for this test into a private folder, gives "." and ",".
TEST(Locale, DefaultFollowsTheEnvironmentsLocale)
{
    std::optional<CLocale> locale;
    bool compiled = false;
    {
        // Destruction runs in reverse order, so both ScopedEnv objects restore the environment
        // before the TempDir goes away.
        const TempDir folder;
        const std::string command = "localedef -i de_DE -f UTF-8 " + folder.Path("de_DE.UTF-8") + " >/dev/null 2>&1";
        // Any nonzero status from std::system counts as not built, which skips the test instead of
        // failing it.
        compiled = std::system(command.c_str()) == 0;
        if (compiled) {
            ScopedEnv path("LOCPATH", folder.Path().c_str());
            ScopedEnv all("LC_ALL", "de_DE.UTF-8");
            // Built while both variables point at the compiled locale. The checks run after they
            // are restored, so they show the object kept the conventions it read.
            locale.emplace();
        }
    }
    if (!compiled)
        GTEST_SKIP() << "localedef cannot build de_DE here";
    EXPECT_EQ(locale->ThousandsSep(), ".");
    EXPECT_EQ(locale->DecimalPoint(), ",");
    EXPECT_EQ(locale->FormatNumber(std::int64_t{-1234567}), "-1.234.567");
    EXPECT_EQ(locale->FormatNumber(1234.5, -1), "1.234,50");
}

TEST(Locale, ProgramLocaleIsOneObjectThatCanBeReplaced)
{
    // Copies the current program locale, so it can be restored at the end for any test that runs
    // afterwards.
    const CLocale saved = ProgramLocale();
    SetProgramLocale(kGerman);
    // Both calls must return the same address, showing that SetProgramLocale replaces the contents
    // of one shared object.
    EXPECT_EQ(&ProgramLocale(), &ProgramLocale());
    EXPECT_EQ(ProgramLocale().FormatNumber(std::int64_t{1234567}), "1.234.567");
    SetProgramLocale(kEnglish);
    EXPECT_EQ(ProgramLocale().FormatNumber(std::int64_t{1234567}), "1,234,567");
    SetProgramLocale(saved);
}

}  // namespace
