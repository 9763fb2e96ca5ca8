#pragma once
// The listeners of one kind of event of one source, in the order they were
// added, each at most once. The list only observes them.
//
// Notify calls each listener that was registered when the notification began
// and is still registered when its turn comes. During a call a listener may
// remove itself or others (they are skipped), add listeners (they hear from
// the next notification on), or delete the source that owns the list: the
// walk then stops, nothing more is called, and Notify returns false so that
// the source knows not to touch itself any more. A listener that was removed
// hears nothing from that moment on.

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "vuna/base/Result.h"

namespace Osp { namespace Base {

template <typename Listener>
class ListenerList {
public:
    ListenerList() = default;
    ~ListenerList()
    {
        if (m_pDestroyed != nullptr) {
            *m_pDestroyed = true;
        }
    }
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    // Adding a listener that is there already changes nothing. E_OUT_OF_MEMORY
    // when the list cannot grow.
    result Add(Listener& listener)
    {
        if (Contains(listener)) {
            return E_SUCCESS;
        }
        try {
            m_entries.push_back(&listener);
        } catch (const std::bad_alloc&) {
            return E_OUT_OF_MEMORY;
        }
        return E_SUCCESS;
    }

    // E_OBJ_NOT_FOUND when the listener is not registered.
    result Remove(Listener& listener)
    {
        const auto it = std::find(m_entries.begin(), m_entries.end(), &listener);
        if (it == m_entries.end()) {
            return E_OBJ_NOT_FOUND;
        }
        if (m_walks > 0) {
            *it = nullptr;  // a walk is indexing the entries; it drops the hole when done
        } else {
            m_entries.erase(it);
        }
        return E_SUCCESS;
    }

    bool Contains(const Listener& listener) const
    {
        return std::find(m_entries.begin(), m_entries.end(), &listener) != m_entries.end();
    }

    int GetCount() const
    {
        return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(),
                                              [](const Listener* pListener) { return pListener != nullptr; }));
    }
    bool IsEmpty() const { return GetCount() == 0; }

    // Calls call(listener) for each listener as described above. False when
    // a listener deleted the list (with its source) during the walk.
    template <typename Call>
    bool Notify(Call&& call)
    {
        bool destroyed = false;
        bool* const pOuter = m_pDestroyed;
        m_pDestroyed = &destroyed;
        ++m_walks;
        // Listeners added during the walk lie beyond this end.
        const std::size_t end = m_entries.size();
        for (std::size_t i = 0; i < end; ++i) {
            Listener* const pListener = m_entries[i];
            if (pListener == nullptr) {
                continue;
            }
            call(*pListener);
            if (destroyed) {
                // An enclosing walk of the same list must stop too.
                if (pOuter != nullptr) {
                    *pOuter = true;
                }
                return false;
            }
        }
        m_pDestroyed = pOuter;
        if (--m_walks == 0) {
            m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), nullptr), m_entries.end());
        }
        return true;
    }

private:
    std::vector<Listener*> m_entries;  // not owned; null where one was removed during a walk
    int m_walks = 0;                   // notifications in progress (a listener may start another)
    bool* m_pDestroyed = nullptr;      // the innermost walk's flag, set by the destructor
};

}}  // namespace Osp::Base
