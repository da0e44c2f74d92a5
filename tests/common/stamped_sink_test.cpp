// SPDX-License-Identifier: GPL-2.0-or-later
#include "common/message_sink.h"

#include <gtest/gtest.h>

using namespace walsmith;

// Every line on either stream starts with the stamp, however the messages cut the lines; the
// lines of one message share one stamp.
TEST(StampedSink, EachLineOfEitherStreamStartsWithTheStamp) {
    BufferSink buffer;
    const char* const stamps[] = {"[1] ", "[2] ", "[3] ", "[4] "};
    int calls = 0;
    StampedSink stamped(buffer, [&] { return std::string(stamps[calls++]); });
    stamped.out("one\ntwo\n");
    stamped.out("three, ");
    stamped.err("oops\n");
    stamped.out("cont");
    stamped.out("inued\n");
    stamped.out("");
    EXPECT_EQ(buffer.text(Stream::out), "[1] one\n[1] two\n[2] three, continued\n");
    EXPECT_EQ(buffer.text(Stream::err), "[3] oops\n");
}
