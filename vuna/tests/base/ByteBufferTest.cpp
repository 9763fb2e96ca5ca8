/*
 * Tests ByteBuffer's capacity, position and limit rules for relative and absolute byte access.
 * Relative SetByte, SetArray, GetByte and GetArray work from the position and advance it. Flip
 * turns a filled buffer into a readable one, and Clear restores the whole capacity. The fixture
 * builds an 8-byte buffer. The free tests cover an unconstructed buffer and one that takes over an
 * existing array.
 */
#include "vuna/base/ByteBuffer.h"

#include <memory>
#include <utility>

#include <gtest/gtest.h>

using Osp::Base::ByteBuffer;

namespace {

class ByteBufferTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(E_SUCCESS, m_buffer.Construct(8)); }

    ByteBuffer m_buffer;
};

TEST_F(ByteBufferTest, ConstructGivesZeroedBytesAndFullLimit)
{
    EXPECT_EQ(8, m_buffer.GetCapacity());
    EXPECT_EQ(0, m_buffer.GetPosition());
    EXPECT_EQ(8, m_buffer.GetLimit());
    ASSERT_NE(nullptr, m_buffer.GetPointer());
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(0, m_buffer.GetPointer()[i]);
    }
    // A second Construct on a built buffer is refused and leaves the capacity as it was.
    EXPECT_EQ(E_INVALID_STATE, m_buffer.Construct(4));
    EXPECT_EQ(8, m_buffer.GetCapacity());
}

TEST(ByteBufferConstructTest, RejectsNegativeCapacityAndWorksOnlyOnceBuilt)
{
    ByteBuffer buffer;
    EXPECT_EQ(nullptr, buffer.GetPointer());
    byte b = 0;
    // Before Construct, both relative and absolute access report E_INVALID_STATE rather than going
    // out of range.
    EXPECT_EQ(E_INVALID_STATE, buffer.SetByte(b));
    EXPECT_EQ(E_INVALID_STATE, buffer.GetByte(0, b));
    EXPECT_EQ(E_INVALID_ARG, buffer.Construct(-1));
    EXPECT_EQ(E_INVALID_ARG, GetLastResult());
    // A zero capacity is allowed. The limit is then 0, so even one relative write is out of range.
    EXPECT_EQ(E_SUCCESS, buffer.Construct(0));
    EXPECT_EQ(0, buffer.GetLimit());
    EXPECT_EQ(E_OUT_OF_RANGE, buffer.SetByte(b));
}

// The transport hands a body it read into its own array over without a copy.
TEST(ByteBufferConstructTest, TakesOverAnArrayAsItsBytes)
{
    std::unique_ptr<byte[]> bytes(new byte[5]{'h', 'e', 'l', 'l', 'o'});
    const byte* array = bytes.get();
    ByteBuffer buffer;
    // Ownership of the array moves into the buffer. The next line checks that the buffer uses that
    // same memory, so no copy was made.
    ASSERT_EQ(E_SUCCESS, buffer.Construct(std::move(bytes), 5));
    EXPECT_EQ(array, buffer.GetPointer());
    EXPECT_EQ(5, buffer.GetCapacity());
    EXPECT_EQ(0, buffer.GetPosition());
    EXPECT_EQ(5, buffer.GetLimit());
    byte last = 0;
    EXPECT_EQ(E_SUCCESS, buffer.GetByte(4, last));
    EXPECT_EQ('o', last);
    // A buffer that already owns an array refuses a second one.
    EXPECT_EQ(E_INVALID_STATE, buffer.Construct(std::unique_ptr<byte[]>(new byte[1]), 1));

    ByteBuffer refused;
    EXPECT_EQ(E_INVALID_ARG, refused.Construct(nullptr, 3));
    EXPECT_EQ(E_INVALID_ARG, refused.Construct(std::unique_ptr<byte[]>(new byte[1]), -1));
    // Neither refused Construct left the buffer holding any memory.
    EXPECT_EQ(nullptr, refused.GetPointer());
}

TEST_F(ByteBufferTest, FillFlipAndRead)
{
    const byte source[] = {9, 1, 2, 3, 9};
    // Copies source[1..3], the bytes 1, 2 and 3, to positions 0..2. SetByte then puts 4 at
    // position 3, so the position ends at 4.
    EXPECT_EQ(E_SUCCESS, m_buffer.SetArray(source, 1, 3));
    EXPECT_EQ(E_SUCCESS, m_buffer.SetByte(byte{4}));
    EXPECT_EQ(4, m_buffer.GetPosition());

    // Flip sets the limit to the old position (4) and moves the position back to 0.
    m_buffer.Flip();
    EXPECT_EQ(0, m_buffer.GetPosition());
    EXPECT_EQ(4, m_buffer.GetLimit());

    byte first = 0;
    EXPECT_EQ(E_SUCCESS, m_buffer.GetByte(first));
    EXPECT_EQ(1, first);
    byte dest[5] = {0, 0, 0, 0, 0};
    // GetByte already consumed the 1, so GetArray reads the next three bytes (2, 3, 4) into
    // dest[2..4]. The position reaches the limit of 4, and a further read is out of range.
    EXPECT_EQ(E_SUCCESS, m_buffer.GetArray(dest, 2, 3));
    EXPECT_EQ(2, dest[2]);
    EXPECT_EQ(3, dest[3]);
    EXPECT_EQ(4, dest[4]);
    EXPECT_FALSE(m_buffer.HasRemaining());
    EXPECT_EQ(E_OUT_OF_RANGE, m_buffer.GetByte(first));
}

TEST_F(ByteBufferTest, SetArrayRefusesMoreThanRemainsAndMovesNothing)
{
    const byte source[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(E_SUCCESS, m_buffer.SetPosition(6));
    // At position 6 only 2 of the 8 bytes remain, so 3 are refused. The position stays at 6 and
    // byte 6 remains zero, which shows nothing was partly copied.
    EXPECT_EQ(E_OUT_OF_RANGE, m_buffer.SetArray(source, 0, 3));
    EXPECT_EQ(E_OUT_OF_RANGE, GetLastResult());
    EXPECT_EQ(6, m_buffer.GetPosition());
    EXPECT_EQ(0, m_buffer.GetPointer()[6]);
    EXPECT_EQ(E_SUCCESS, m_buffer.SetArray(source, 0, 2));
    EXPECT_EQ(8, m_buffer.GetPosition());

    // A null source is refused even for a zero length, as are negative offsets and lengths.
    EXPECT_EQ(E_INVALID_ARG, m_buffer.SetArray(nullptr, 0, 0));
    EXPECT_EQ(E_INVALID_ARG, m_buffer.SetArray(source, -1, 1));
    EXPECT_EQ(E_INVALID_ARG, m_buffer.SetArray(source, 0, -1));
}

TEST_F(ByteBufferTest, GetArrayRefusesMoreThanRemains)
{
    m_buffer.SetLimit(2);
    byte dest[3] = {7, 7, 7};
    // With the limit at 2, a 3-byte read is refused without moving the position or touching dest.
    EXPECT_EQ(E_OUT_OF_RANGE, m_buffer.GetArray(dest, 0, 3));
    EXPECT_EQ(0, m_buffer.GetPosition());
    EXPECT_EQ(7, dest[0]);
}

TEST_F(ByteBufferTest, AbsoluteAccessStaysBelowTheLimit)
{
    // Absolute access at index 7 leaves the position at 0.
    EXPECT_EQ(E_SUCCESS, m_buffer.SetByte(7, byte{0xAB}));
    byte value = 0;
    EXPECT_EQ(E_SUCCESS, m_buffer.GetByte(7, value));
    EXPECT_EQ(0xAB, value);
    EXPECT_EQ(0, m_buffer.GetPosition());

    // Absolute indexes are checked against the limit, not the capacity: once the limit is 7, index
    // 7 is refused for both reads and writes.
    EXPECT_EQ(E_SUCCESS, m_buffer.SetLimit(7));
    EXPECT_EQ(E_OUT_OF_RANGE, m_buffer.GetByte(7, value));
    EXPECT_EQ(E_OUT_OF_RANGE, m_buffer.SetByte(7, byte{1}));
    EXPECT_EQ(E_OUT_OF_RANGE, m_buffer.SetByte(-1, byte{1}));
}

TEST_F(ByteBufferTest, LimitAndPositionBounds)
{
    EXPECT_EQ(E_SUCCESS, m_buffer.SetPosition(6));
    // Lowering the limit below the position pulls the position down to the new limit.
    EXPECT_EQ(E_SUCCESS, m_buffer.SetLimit(4));
    EXPECT_EQ(4, m_buffer.GetPosition());  // cut to the new limit
    EXPECT_EQ(0, m_buffer.GetRemaining());

    // 5 exceeds the limit of 4, and 9 exceeds the capacity of 8.
    EXPECT_EQ(E_OUT_OF_RANGE, m_buffer.SetPosition(5));
    EXPECT_EQ(E_OUT_OF_RANGE, m_buffer.SetPosition(-1));
    EXPECT_EQ(E_OUT_OF_RANGE, m_buffer.SetLimit(9));
    EXPECT_EQ(E_OUT_OF_RANGE, m_buffer.SetLimit(-1));
    EXPECT_EQ(4, m_buffer.GetLimit());

    m_buffer.Clear();
    EXPECT_EQ(0, m_buffer.GetPosition());
    EXPECT_EQ(8, m_buffer.GetLimit());
}

}  // namespace
