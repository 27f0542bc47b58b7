// Every form of the byte translation against a plain loop, on every length
// around its steps and on tables with and without high bits: the form the
// processor does not choose is tested too.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tape/extract/ByteTranslate.h"

namespace {

// A name used in failure messages, and one translation function.
struct Form {
    const char* name;
    ByteTranslateFn fn;
};

// The portable form always runs. The wide form is added only when WideByteTranslate gives one for
// this processor.
std::vector<Form> Forms()
{
    std::vector<Form> forms{{"portable", TranslateBytesPortable}};
    if (const ByteTranslateFn wide = WideByteTranslate())
        forms.push_back({"wide", wide});
    return forms;
}

TEST(ByteTranslateTest, EveryFormMatchesAPlainLoopAndWritesNothingPastCount)
{
    // A fixed seed makes a failing count and byte repeat from run to run.
    std::mt19937 random(20261217);
    std::vector<std::uint8_t> ascii(256);
    std::vector<std::uint8_t> anyByte(256);
    for (int b = 0; b < 256; ++b) {
        // Maps every byte from 0x80 up to 0x80 and keeps the others.
        ascii[b] = static_cast<std::uint8_t>(b < 0x80 ? b : 0x80);  // the text lines' kind of table
        anyByte[b] = static_cast<std::uint8_t>(random());
    }
    constexpr std::uint8_t kGuard = 0xA5;
    for (const Form& form : Forms()) {
        for (const std::vector<std::uint8_t>* table : {&ascii, &anyByte}) {
            for (std::size_t count = 0; count <= 200; ++count) {
                for (const bool highInput : {false, true}) {
                    std::vector<std::uint8_t> data(count);
                    for (std::uint8_t& b : data)
                        b = static_cast<std::uint8_t>(random() & (highInput ? 0xFF : 0x7F));
                    // 64 guard bytes past count catch any write beyond it from a form that works
                    // in wide steps.
                    std::vector<std::uint8_t> out(count + 64, kGuard);
                    const std::uint8_t got = form.fn(table->data(), data.data(), count, out.data());

                    std::uint8_t any = 0;
                    for (std::size_t i = 0; i < count; ++i) {
                        ASSERT_EQ(out[i], (*table)[data[i]]) << form.name << ", count " << count << ", byte " << i;
                        any |= out[i];
                    }
                    for (std::size_t i = count; i < out.size(); ++i)
                        ASSERT_EQ(out[i], kGuard) << form.name << " wrote past count " << count;
                    // The result's high bit must be set exactly when some translated byte has its
                    // high bit set.
                    EXPECT_EQ(got & 0x80, any & 0x80) << form.name << ", count " << count;
                }
            }
        }
    }
}

TEST(ByteTranslateTest, AHighByteAnywhereIsSeen)
{
    std::vector<std::uint8_t> identity(256);
    for (int b = 0; b < 256; ++b)
        identity[b] = static_cast<std::uint8_t>(b);
    for (const Form& form : Forms()) {
        // Lengths just around 8 and 64, with the high byte tried at every position, reach both the
        // wide steps and the tail.
        for (const std::size_t count : {1u, 7u, 8u, 9u, 63u, 64u, 65u, 130u}) {
            for (std::size_t at = 0; at < count; ++at) {
                std::vector<std::uint8_t> data(count, 'A');
                data[at] = 0xC1;
                std::vector<std::uint8_t> out(count);
                EXPECT_EQ(form.fn(identity.data(), data.data(), count, out.data()) & 0x80, 0x80)
                    << form.name << ", count " << count << ", at " << at;
            }
        }
    }
}

}  // namespace
