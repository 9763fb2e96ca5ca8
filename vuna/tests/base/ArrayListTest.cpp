/*
 * Tests that ArrayList keeps elements in insertion order, rejects null elements, bad indexes and
 * negative capacity, and deletes elements only when RemoveAt or RemoveAll is told to. Counted
 * raises and lowers a counter owned by the fixture, so each test can read from m_live exactly how
 * many elements the list deleted. SetUp gives every test a freshly constructed, empty list.
 */
#include "vuna/base/ArrayList.h"

#include <gtest/gtest.h>

using Osp::Base::Object;
using Osp::Base::Collection::ArrayList;

namespace {

// Counts its live instances so that a test sees exactly what the list deleted.
class Counted : public Object {
public:
    explicit Counted(int& live) : m_live(live) { ++m_live; }
    ~Counted() override { --m_live; }

private:
    // A reference to the fixture's counter, so the counter must outlive every Counted made in a
    // test.
    int& m_live;
};

class ArrayListTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(E_SUCCESS, m_list.Construct()); }

    int m_live = 0;
    ArrayList m_list;
};

TEST_F(ArrayListTest, KeepsOrderAndChecksIndexes)
{
    Counted a(m_live), b(m_live);
    EXPECT_EQ(E_SUCCESS, m_list.Add(&a));
    EXPECT_EQ(E_SUCCESS, m_list.Add(&b));
    EXPECT_EQ(2, m_list.GetCount());
    EXPECT_EQ(&a, m_list.GetAt(0));
    EXPECT_EQ(&b, m_list.GetAt(1));
    EXPECT_EQ(E_SUCCESS, GetLastResult());

    for (int index : {-1, 2}) {
        EXPECT_EQ(nullptr, m_list.GetAt(index));
        EXPECT_EQ(E_OUT_OF_RANGE, GetLastResult());
        EXPECT_EQ(E_OUT_OF_RANGE, m_list.RemoveAt(index, false));
    }
    // Passing false is required here: a and b live on the stack, and deleting them would be a
    // double free.
    m_list.RemoveAll(false);
}

TEST_F(ArrayListTest, RefusesNullAndNegativeCapacity)
{
    EXPECT_EQ(E_INVALID_ARG, m_list.Add(nullptr));
    EXPECT_EQ(0, m_list.GetCount());
    ArrayList other;
    EXPECT_EQ(E_INVALID_ARG, other.Construct(-1));
}

TEST_F(ArrayListTest, RemoveAtShiftsAndDeletesOnlyWhenTold)
{
    Counted kept(m_live);
    m_list.Add(new Counted(m_live));
    m_list.Add(&kept);
    m_list.Add(new Counted(m_live));
    EXPECT_EQ(3, m_live);

    // Removing index 0 deletes the first heap element and shifts `kept` down into index 0.
    EXPECT_EQ(E_SUCCESS, m_list.RemoveAt(0, true));
    EXPECT_EQ(2, m_live);
    EXPECT_EQ(&kept, m_list.GetAt(0));

    EXPECT_EQ(E_SUCCESS, m_list.RemoveAt(0, false));
    EXPECT_EQ(2, m_live);
    EXPECT_EQ(1, m_list.GetCount());
    // `kept` was already taken out at index 0, so this deletes only the remaining heap element.
    m_list.RemoveAll(true);
    EXPECT_EQ(1, m_live);  // only `kept` is left
}

TEST_F(ArrayListTest, RemoveAllWithDeleteFreesEveryElement)
{
    for (int i = 0; i < 15; ++i) {  // beyond the reserved capacity
        ASSERT_EQ(E_SUCCESS, m_list.Add(new Counted(m_live)));
    }
    EXPECT_EQ(15, m_live);
    m_list.RemoveAll(true);
    EXPECT_EQ(0, m_live);
    EXPECT_EQ(0, m_list.GetCount());
}

TEST_F(ArrayListTest, RemoveAllWithoutDeleteLeavesElementsAlive)
{
    Counted a(m_live), b(m_live);
    m_list.Add(&a);
    m_list.Add(&b);
    m_list.RemoveAll(false);
    EXPECT_EQ(0, m_list.GetCount());
    EXPECT_EQ(2, m_live);
}

TEST_F(ArrayListTest, AnElementAddedTwiceIsDeletedOnce)
{
    Counted* pTwice = new Counted(m_live);
    m_list.Add(pTwice);
    m_list.Add(new Counted(m_live));
    // The same pointer now sits at indexes 0 and 2. A count of 0 afterwards, rather than -1, shows
    // it was deleted only once.
    m_list.Add(pTwice);
    m_list.RemoveAll(true);
    EXPECT_EQ(0, m_live);
}

}  // namespace
