/*
 * Exercises the reference count that RefCounted keeps inside each object and the RefPtr handle
 * that raises and lowers it. Tracked counts its own destructor runs, so each test can see the
 * exact moment an object is deleted. The tests cover null handles, copies, assignment, moves,
 * swap, objects marked not deletable, a count pinned at its 16-bit ceiling, and weak references
 * that read null once their target dies. Each test keeps its counters on its own stack, so no
 * state passes between tests.
 */
#include "RefPtr.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "RefCounted.h"
#include "vuna/device/DeviceLog.h"

namespace {

using Tavro::util::RefCounted;
using Tavro::util::RefPtr;
using Tavro::util::WeakPtrBase;

// Counts its own destructions so that a test sees exactly when it dies.
class Tracked : public RefCounted {
public:
    // The counter pointer must outlive the object; every test passes a local int that stays in
    // scope until every handle to the object is gone.
    explicit Tracked(int* destroyed) : m_destroyed(destroyed) {}
    ~Tracked() override { ++*m_destroyed; }

    // Lets one node hold another, so a test can build a chain in which the only reference to a
    // node lives inside the node being released.
    RefPtr<Tracked> next;

private:
    int* m_destroyed;
};

class Derived : public Tracked {
public:
    Derived(int* destroyed, int* derivedDestroyed) : Tracked(destroyed), m_derivedDestroyed(derivedDestroyed) {}
    // Both counters reaching 1 shows that deletion through a Tracked pointer ran the Derived
    // destructor, not just the Tracked part.
    ~Derived() override { ++*m_derivedDestroyed; }

private:
    int* m_derivedDestroyed;
};

TEST(RefPtrTest, ANewObjectHasNoReferencesAndIsDeletable)
{
    int destroyed = 0;
    Tracked object(&destroyed);
    EXPECT_EQ(0, object.GetRefCount());
    EXPECT_TRUE(object.IsDeletable());
    object.IncreaseRefCount();
    object.IncreaseRefCount();
    // DecreaseRefCount returns the count left after the drop, so two raises followed by two drops
    // yield 1 and then 0.
    EXPECT_EQ(1, object.DecreaseRefCount());
    EXPECT_EQ(0, object.DecreaseRefCount());
}

TEST(RefPtrTest, DefaultIsNullAndTestsFalse)
{
    RefPtr<Tracked> pointer;
    EXPECT_FALSE(pointer);
    EXPECT_EQ(nullptr, pointer.get());
    // A null handle reports a use count of 0 and is not unique, since unique means exactly one
    // reference.
    EXPECT_EQ(0, pointer.use_count());
    EXPECT_FALSE(pointer.unique());
    pointer.reset();  // harmless on null
}

TEST(RefPtrTest, CopiesShareTheObjectAndTheLastOneDeletesIt)
{
    int destroyed = 0;
    {
        RefPtr<Tracked> first(new Tracked(&destroyed));
        EXPECT_TRUE(first);
        EXPECT_TRUE(first.unique());
        {
            RefPtr<Tracked> second(first);
            EXPECT_EQ(first.get(), second.get());
            EXPECT_EQ(2, first.use_count());
            EXPECT_FALSE(first.unique());
        }
        EXPECT_EQ(1, first.use_count());
        EXPECT_EQ(0, destroyed);
    }
    EXPECT_EQ(1, destroyed);
}

TEST(RefPtrTest, AssignmentSharesTheRightHandObjectAndReleasesTheOldOne)
{
    int oldDestroyed = 0;
    int newDestroyed = 0;
    RefPtr<Tracked> left(new Tracked(&oldDestroyed));
    RefPtr<Tracked> right(new Tracked(&newDestroyed));

    // The old object loses its only reference, so oldDestroyed becomes 1 at once, while right's
    // object rises to a count of 2.
    left = right;
    EXPECT_EQ(1, oldDestroyed);
    EXPECT_EQ(right.get(), left.get());
    EXPECT_EQ(2, right.use_count());

    // Assigning a null handle drops only left's share, so right's object falls back to 1 and
    // survives.
    left = RefPtr<Tracked>();
    EXPECT_EQ(1, right.use_count());
    EXPECT_EQ(0, newDestroyed);
}

TEST(RefPtrTest, AssigningAPointerToItselfOrToItsOwnObjectChangesNothing)
{
    int destroyed = 0;
    RefPtr<Tracked> pointer(new Tracked(&destroyed));
    RefPtr<Tracked> sameObject(pointer);
    RefPtr<Tracked>& alias = pointer;

    // Assigning through an alias, or from another handle to the same object, must leave the count
    // at 2 with nothing destroyed.
    pointer = alias;
    EXPECT_EQ(2, pointer.use_count());
    pointer = sameObject;
    EXPECT_EQ(2, pointer.use_count());
    EXPECT_EQ(0, destroyed);
}

TEST(RefPtrTest, AssigningAnObjectKeptAliveOnlyByTheReleasedOneIsSafe)
{
    int destroyed = 0;
    RefPtr<Tracked> head(new Tracked(&destroyed));
    head->next = RefPtr<Tracked>(new Tracked(&destroyed));
    Tracked* second = head->next.get();

    // The right-hand handle lives inside the node being released, so the second node must gain its
    // new reference before the first node's destructor drops the old one; head ends as its only
    // owner.
    head = head->next;  // the first node dies, and with it its reference to the second
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(second, head.get());
    EXPECT_TRUE(head.unique());
}

TEST(RefPtrTest, ANonDeletableObjectSurvivesItsLastReference)
{
    int destroyed = 0;
    Tracked object(&destroyed);
    // With deletable cleared, the count can fall to 0 through a RefPtr without running the
    // destructor, and the stack object is left for its scope to end.
    object.SetDeletable(false);
    EXPECT_FALSE(object.IsDeletable());
    {
        RefPtr<Tracked> pointer(&object);
        EXPECT_EQ(1, object.GetRefCount());
        pointer.reset();
        EXPECT_FALSE(pointer);
    }
    EXPECT_EQ(0, object.GetRefCount());
    EXPECT_EQ(0, destroyed);
}

TEST(RefPtrTest, SwapExchangesObjectsWithoutTouchingCounts)
{
    int destroyed = 0;
    RefPtr<Tracked> a(new Tracked(&destroyed));
    RefPtr<Tracked> b;
    Tracked* object = a.get();

    // Only the held pointers change places; the object keeps a count of 1, now owned by b.
    a.swap(b);
    EXPECT_FALSE(a);
    EXPECT_EQ(object, b.get());
    EXPECT_TRUE(b.unique());
    EXPECT_EQ(0, destroyed);
}

TEST(RefPtrTest, DeletionRunsTheMostDerivedDestructor)
{
    int destroyed = 0;
    int derivedDestroyed = 0;
    {
        RefPtr<Tracked> base(new Derived(&destroyed, &derivedDestroyed));
    }
    EXPECT_EQ(1, derivedDestroyed);
    EXPECT_EQ(1, destroyed);
}

TEST(RefPtrTest, DereferencingNullStops)
{
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out";
#else
    RefPtr<Tracked> pointer;
    // Both arrow and star on a null handle must stop at an assertion whose text mentions m_ptr.
    EXPECT_DEATH(pointer->next.reset(), "m_ptr");
    EXPECT_DEATH((*pointer).next.reset(), "m_ptr");
#endif
}

TEST(RefPtrTest, ACopiedObjectStartsWithoutReferences)
{
    int destroyed = 0;
    RefPtr<Tracked> original(new Tracked(&destroyed));
    // The copy starts at a count of 0 instead of the source's 1, so it does not take over the
    // original's owners.
    Tracked copy(*original);
    EXPECT_EQ(0, copy.GetRefCount());
    EXPECT_EQ(1, original.use_count());
}

// Moving hands the reference over: the count stays, the source is null, and
// a moved-to pointer lets go of what it held before.
TEST(RefPtrTest, MovesHandTheReferenceOver)
{
    int destroyed = 0;
    RefPtr<Tracked> source(new Tracked(&destroyed));
    Tracked* const object = source.get();
    RefPtr<Tracked> moved(std::move(source));
    EXPECT_EQ(nullptr, source.get());
    EXPECT_EQ(object, moved.get());
    EXPECT_EQ(1, moved.use_count());

    RefPtr<Tracked> other(new Tracked(&destroyed));
    other = std::move(moved);
    EXPECT_EQ(1, destroyed) << "the object other held went";
    EXPECT_EQ(object, other.get());
    EXPECT_EQ(1, other.use_count());
    RefPtr<Tracked>& same = other;
    other = std::move(same);
    EXPECT_EQ(object, other.get()) << "moving a pointer onto itself changes nothing";

    // An object kept alive only by the one released: the move is still safe.
    other->next = RefPtr<Tracked>(new Tracked(&destroyed));
    // The moved pointer is a field of the object being released. destroyed goes from 1 to 2 as the
    // old node dies, and the second node ends with one reference.
    other = std::move(other->next);
    EXPECT_EQ(2, destroyed);
    EXPECT_EQ(1, other.use_count());
}

// RefCounted need not be the first base: counting goes through the base
// wherever it sits.
TEST(RefPtrTest, RefCountedNeedNotBeTheFirstBase)
{
    // Other comes first in Later's bases and is not empty, so the RefCounted part sits past it;
    // payload reading 3 shows the Other part is intact.
    struct Other {
        virtual ~Other() = default;
        int payload[4] = {1, 2, 3, 4};
    };
    struct Later : Other, RefCounted {
        explicit Later(int* destroyed) : m_destroyed(destroyed) {}
        ~Later() override { ++*m_destroyed; }
        int* m_destroyed;
    };
    int destroyed = 0;
    {
        RefPtr<Later> first(new Later(&destroyed));
        RefPtr<Later> second(first);
        EXPECT_EQ(2, first->GetRefCount());
        EXPECT_EQ(3, second->payload[2]);
    }
    EXPECT_EQ(1, destroyed);
}

// A count at its 16-bit limit stays there, said once in the log: the object
// is kept for good rather than deleted while still referenced.
TEST(RefPtrTest, ACountAtItsLimitStaysAndKeepsTheObject)
{
    int destroyed = 0;
    Tracked* object = new Tracked(&destroyed);
    const int limit = 65535;
    VunaDevice::LogCapture log;
    // This makes 65545 raises against a 65535 limit: the count pins at 65535, and the warning is
    // logged once, not ten times.
    for (int i = 0; i < limit + 10; ++i) {
        object->IncreaseRefCount();
    }
    EXPECT_EQ(limit, object->GetRefCount());
    int warnings = 0;
    for (const VunaDevice::LogEntry& entry : log.Entries()) {
        warnings += entry.message.find("will never be deleted") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(1, warnings);
    {
        // Taking and dropping a reference at the limit leaves the count at 65535 and runs no
        // destructor, so the test deletes the object itself.
        RefPtr<Tracked> last(object);
    }
    EXPECT_EQ(limit, object->GetRefCount());
    EXPECT_EQ(0, destroyed);
    delete object;  // the test's own clean-up
}

TEST(RefPtrTest, WeakReferencesAreInvalidatedWhenTheObjectDies)
{
    int destroyed = 0;
    RefPtr<Tracked> pointer(new Tracked(&destroyed));
    WeakPtrBase first;
    WeakPtrBase middle;
    WeakPtrBase last;
    first.InitWeak(pointer.get());
    middle.InitWeak(pointer.get());
    last.InitWeak(pointer.get());
    // GetUseCount reads the strong count of the target, here the 1 held by pointer.
    EXPECT_EQ(1, middle.GetUseCount());

    middle.RemoveWeak();  // unlinks from the middle of the list
    EXPECT_EQ(nullptr, middle.Get());
    EXPECT_EQ(pointer.get(), first.Get());

    // Resetting the last strong handle destroys the object, and every weak reference still linked
    // to it, at either end of the list, then reads null with a use count of 0.
    pointer.reset();
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(nullptr, first.Get());
    EXPECT_EQ(nullptr, last.Get());
    EXPECT_EQ(0, last.GetUseCount());
}

TEST(RefPtrTest, WeakSwapExchangesTargets)
{
    int destroyed = 0;
    RefPtr<Tracked> a(new Tracked(&destroyed));
    RefPtr<Tracked> b(new Tracked(&destroyed));
    WeakPtrBase toA;
    WeakPtrBase toB;
    toA.InitWeak(a.get());
    toB.InitWeak(b.get());

    // After the swap, toB points at a, so it reads null once a is reset, while toA still reaches
    // b.
    toA.Swap(&toB);
    EXPECT_EQ(b.get(), toA.Get());
    EXPECT_EQ(a.get(), toB.Get());
    a.reset();
    EXPECT_EQ(nullptr, toB.Get());
    EXPECT_EQ(b.get(), toA.Get());
}

}  // namespace
