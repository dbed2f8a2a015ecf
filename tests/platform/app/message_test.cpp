#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "platform/app/Message.h"

namespace {

TEST(MessageTest, TypedFieldsRoundTrip) {
    BMessage message(make_type_code('T', 'E', 'S', 'T'));
    int marker = 0;
    ASSERT_EQ(message.AddInt32("int32", -7), B_OK);
    ASSERT_EQ(message.AddInt64("int64", int64(1) << 40), B_OK);
    ASSERT_EQ(message.AddBool("bool", true), B_OK);
    ASSERT_EQ(message.AddFloat("float", 2.5f), B_OK);
    ASSERT_EQ(message.AddPointer("pointer", &marker), B_OK);
    ASSERT_EQ(message.AddString("string", "FFT Plugins"), B_OK);
    ASSERT_EQ(message.AddRect("rect", BRect(1, 2, 3, 4)), B_OK);
    ASSERT_EQ(message.AddPoint("point", BPoint(5, 6)), B_OK);

    int32 i32 = 0;
    int64 i64 = 0;
    bool b = false;
    float f = 0;
    void* p = nullptr;
    const char* s = nullptr;
    BRect r;
    BPoint pt;
    EXPECT_EQ(message.FindInt32("int32", &i32), B_OK);
    EXPECT_EQ(message.FindInt64("int64", &i64), B_OK);
    EXPECT_EQ(message.FindBool("bool", &b), B_OK);
    EXPECT_EQ(message.FindFloat("float", &f), B_OK);
    EXPECT_EQ(message.FindPointer("pointer", &p), B_OK);
    EXPECT_EQ(message.FindString("string", &s), B_OK);
    EXPECT_EQ(message.FindRect("rect", &r), B_OK);
    EXPECT_EQ(message.FindPoint("point", &pt), B_OK);
    EXPECT_EQ(i32, -7);
    EXPECT_EQ(i64, int64(1) << 40);
    EXPECT_TRUE(b);
    EXPECT_EQ(f, 2.5f);
    EXPECT_EQ(p, &marker);
    EXPECT_STREQ(s, "FFT Plugins");
    EXPECT_EQ(r, BRect(1, 2, 3, 4));
    EXPECT_EQ(pt, BPoint(5, 6));
    EXPECT_EQ(message.CountNames(), 8);
    EXPECT_EQ(message.CountNames(B_INT32_TYPE), 1);
    EXPECT_EQ(message.what, uint32(make_type_code('T', 'E', 'S', 'T')));
}

TEST(MessageTest, SeveralValuesPerNameOfOneType) {
    BMessage message;
    for (int32 i = 0; i < 3; i++)
        ASSERT_EQ(message.AddInt32("Mini", i * 10), B_OK);
    type_code type = 0;
    int32 count = 0;
    ASSERT_EQ(message.GetInfo("Mini", &type, &count), B_OK);
    EXPECT_EQ(type, B_INT32_TYPE);
    EXPECT_EQ(count, 3);
    int32 value = -1;
    EXPECT_EQ(message.FindInt32("Mini", 2, &value), B_OK);
    EXPECT_EQ(value, 20);
    // A name keeps its first type.
    EXPECT_EQ(message.AddString("Mini", "x"), B_BAD_TYPE);
}

TEST(MessageTest, RefsKeepTheirOrderAndTheirType) {
    BMessage message(B_REFS_RECEIVED);
    const entry_ref first{"/music/b.flac"}, second{"/music/a dir"};
    ASSERT_EQ(message.AddRef("refs", &first), B_OK);
    ASSERT_EQ(message.AddRef("refs", &second), B_OK);
    EXPECT_EQ(message.AddRef("refs", nullptr), B_BAD_VALUE);
    EXPECT_EQ(message.AddString("refs", "/x"), B_BAD_TYPE);
    type_code type = 0;
    int32 count = 0;
    ASSERT_EQ(message.GetInfo("refs", &type, &count), B_OK);
    EXPECT_EQ(type, B_REF_TYPE);
    EXPECT_EQ(count, 2);
    entry_ref ref;
    ASSERT_EQ(message.FindRef("refs", &ref), B_OK);
    EXPECT_EQ(ref, first);
    ASSERT_EQ(message.FindRef("refs", 1, &ref), B_OK);
    EXPECT_EQ(ref, second);
    EXPECT_EQ(message.FindRef("refs", 2, &ref), B_BAD_INDEX);
    EXPECT_EQ(ref, second) << "untouched on error";
    const char* text = nullptr;
    EXPECT_EQ(message.FindString("refs", &text), B_BAD_TYPE);
    const BMessage copy(message);
    ASSERT_EQ(copy.FindRef("refs", 1, &ref), B_OK);
    EXPECT_EQ(ref, second);
}

struct FindErrorCase {
    const char* name;
    int32 index;
    status_t expected;
};

class MessageFindErrorTest : public ::testing::TestWithParam<FindErrorCase> {};

TEST_P(MessageFindErrorTest, ErrorLeavesValueUntouched) {
    BMessage message;
    message.AddInt32("number", 1);
    message.AddString("text", "t");
    int32 value = 99;
    EXPECT_EQ(message.FindInt32(GetParam().name, GetParam().index, &value), GetParam().expected);
    EXPECT_EQ(value, 99);
}

INSTANTIATE_TEST_SUITE_P(Errors, MessageFindErrorTest,
                         ::testing::Values(FindErrorCase{"missing", 0, B_NAME_NOT_FOUND},
                                           FindErrorCase{"text", 0, B_BAD_TYPE},
                                           FindErrorCase{"number", 1, B_BAD_INDEX},
                                           FindErrorCase{"number", -1, B_BAD_INDEX}));

TEST(MessageTest, CopiesAreDeep) {
    BMessage inner(make_type_code('I', 'N', 'N', 'R'));
    inner.AddString("path", "/a");
    BMessage outer(make_type_code('O', 'U', 'T', 'R'));
    outer.AddMessage("inner", &inner);
    outer.AddString("name", "first");
    outer.SetDropInfo(BPoint(10, 20), BPoint(1, 2));

    BMessage copy(outer);
    BMessage assigned;
    assigned = outer;
    outer.ReplaceString("name", "changed");
    inner.ReplaceString("path", "/b");
    for (const BMessage* m : {&copy, &assigned}) {
        EXPECT_STREQ(m->GetString("name", nullptr), "first");
        BMessage found;
        ASSERT_EQ(m->FindMessage("inner", &found), B_OK);
        EXPECT_EQ(found.what, uint32(make_type_code('I', 'N', 'N', 'R')));
        EXPECT_STREQ(found.GetString("path", nullptr), "/a");
        EXPECT_TRUE(m->WasDropped());
    }
    // Nested copies are independent of each other too.
    BMessage again(copy);
    copy.MakeEmpty();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_TRUE(again.HasField("inner"));
}

TEST(MessageTest, ReplaceGetAndRemove) {
    BMessage message;
    EXPECT_EQ(message.ReplaceInt32("n", 1), B_OK); // added when missing
    EXPECT_EQ(message.ReplaceInt32("n", 2), B_OK);
    EXPECT_EQ(message.GetInt32("n", 0), 2);
    EXPECT_EQ(message.ReplaceBool("n", true), B_BAD_TYPE);
    EXPECT_EQ(message.GetInt32("absent", 5), 5);
    EXPECT_EQ(message.GetBool("absent", true), true);
    EXPECT_STREQ(message.GetString("n", "fallback"), "fallback"); // wrong type
    EXPECT_EQ(message.RemoveName("n"), B_OK);
    EXPECT_EQ(message.RemoveName("n"), B_NAME_NOT_FOUND);
    EXPECT_FALSE(message.HasField("n"));
    EXPECT_TRUE(message.IsEmpty());
}

TEST(MessageTest, DropInfoAndSource) {
    BMessage message(B_SIMPLE_DATA);
    EXPECT_FALSE(message.WasDropped());
    EXPECT_FALSE(message.IsSourceRemote());
    EXPECT_EQ(message.ReturnLooper(), nullptr);
    message.SetDropInfo(BPoint(100, 50), BPoint(3, 4));
    BPoint offset;
    EXPECT_TRUE(message.WasDropped());
    EXPECT_EQ(message.DropPoint(&offset), BPoint(100, 50));
    EXPECT_EQ(offset, BPoint(3, 4));
}

} // namespace
