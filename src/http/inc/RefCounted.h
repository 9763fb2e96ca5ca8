#pragma once
// Intrusive reference counting for objects shared through RefPtr. Counts are
// plain integers: every reference is taken and dropped on the event thread.

#include <cstdint>

namespace Tavro { namespace util {

class RefCounted;

// A node of an object's list of weak references. When the object dies it
// invalidates every node, so a holder can tell that its target is gone.
class WeakPtrBase {
public:
    WeakPtrBase() = default;
    ~WeakPtrBase() { RemoveWeak(); }
    WeakPtrBase(const WeakPtrBase&) = delete;
    WeakPtrBase& operator=(const WeakPtrBase&) = delete;

    // Points this node at object (null allowed), leaving any earlier target.
    void InitWeak(RefCounted* object);
    // Leaves the target's list; the node then points nowhere.
    void RemoveWeak();
    // Exchanges the targets of two nodes.
    void Swap(WeakPtrBase* other);
    // The target's reference count, 0 when the target is gone.
    int GetUseCount() const;
    // Forgets target and neighbours without touching them; the dying target calls it.
    void Invalidate();

    RefCounted* Get() const { return m_ptr; }

private:
    friend class RefCounted;

    RefCounted* m_ptr = nullptr;
    WeakPtrBase* m_next = nullptr;
    WeakPtrBase* m_prev = nullptr;
};

class RefCounted {
public:
    RefCounted() = default;
    virtual ~RefCounted();
    // A copy is a new object: it starts with no references of its own.
    RefCounted(const RefCounted&) {}
    RefCounted& operator=(const RefCounted&) { return *this; }

    // A count that reaches its 16-bit limit stays there (logged): the object
    // is then never deleted, rather than deleted while still referenced.
    void IncreaseRefCount();
    // Returns the count after the decrement.
    int DecreaseRefCount();
    int GetRefCount() const { return m_refCount; }

    // A non-deletable object outlives its last reference (it lives on the
    // stack or belongs to someone else).
    void SetDeletable(bool deletable) { m_shouldDelete = deletable ? 1 : 0; }
    bool IsDeletable() const { return m_shouldDelete != 0; }

private:
    friend class WeakPtrBase;

    WeakPtrBase* m_weakHead = nullptr;
    std::uint16_t m_refCount = 0;
    std::uint8_t m_shouldDelete = 1;
};

}}  // namespace Tavro::util
