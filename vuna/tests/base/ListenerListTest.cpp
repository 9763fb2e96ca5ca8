/*
 * Tests ListenerList<T>, which holds references to listeners and calls a function on each one in
 * the order they were added. The tests check that Add ignores duplicates and that Remove reports a
 * missing listener. They also check changes made by listeners during a walk: a listener removed
 * before its turn is skipped, and one added is heard only from the next Notify. Notify returns
 * false when a listener destroys the list mid-walk, and nested walks on a destroyed list end too.
 * Named records each call in m_heard and then runs its optional reaction.
 */
#include "vuna/base/ListenerList.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using Osp::Base::ListenerList;

namespace {

// A listener that writes its name to a shared record and then does whatever
// the case asks of it.
struct Named {
    std::string name;
    // Points at the fixture's shared record, which every listener writes to.
    std::vector<std::string>* pHeard = nullptr;
    std::function<void()> then;

    void Hear()
    {
        pHeard->push_back(name);
        // A copy: the reaction may replace itself.
        const std::function<void()> reaction = then;
        if (reaction) {
            reaction();
        }
    }
};

class ListenerListTest : public testing::Test {
protected:
    Named& Make(const std::string& name)
    {
        // Each Named lives on the heap, so references returned earlier stay valid as m_named
        // grows.
        m_named.emplace_back(new Named{name, &m_heard, nullptr});
        return *m_named.back();
    }
    bool NotifyAll()
    {
        // Notify's result is true when the list survived the walk.
        return m_list->Notify([](Named& listener) { listener.Hear(); });
    }

    std::vector<std::unique_ptr<Named>> m_named;
    std::vector<std::string> m_heard;
    // Held by pointer so a listener can destroy the list during a notification.
    std::unique_ptr<ListenerList<Named>> m_list{new ListenerList<Named>};
};

TEST_F(ListenerListTest, CallsEachListenerOnceInTheOrderAdded)
{
    Named& a = Make("a");
    Named& b = Make("b");
    EXPECT_EQ(E_SUCCESS, m_list->Add(a));
    EXPECT_EQ(E_SUCCESS, m_list->Add(b));
    EXPECT_EQ(E_SUCCESS, m_list->Add(a)) << "a second Add changes nothing";
    EXPECT_EQ(2, m_list->GetCount());

    EXPECT_TRUE(NotifyAll());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), m_heard);

    EXPECT_EQ(E_SUCCESS, m_list->Remove(a));
    // Removing a listener that is no longer there gives E_OBJ_NOT_FOUND.
    EXPECT_EQ(E_OBJ_NOT_FOUND, m_list->Remove(a));
    m_heard.clear();
    NotifyAll();
    EXPECT_EQ((std::vector<std::string>{"b"}), m_heard);
}

TEST_F(ListenerListTest, ChangesMadeByAListenerDuringANotification)
{
    const struct {
        const char* what;
        // Gets a, b and c (all registered, in that order) and gives a's reaction.
        std::function<void(ListenerList<Named>&, Named&, Named&, Named&)> arrange;
        std::vector<std::string> first;   // heard in the notification that makes the change
        std::vector<std::string> second;  // heard in the next one
    } cases[] = {
        {"a removes itself",
         [](ListenerList<Named>& list, Named& a, Named&, Named&) { a.then = [&] { list.Remove(a); }; },
         {"a", "b", "c"},
         {"b", "c"}},
        {"a removes b, not yet called",
         [](ListenerList<Named>& list, Named& a, Named& b, Named&) { a.then = [&] { list.Remove(b); }; },
         {"a", "c"},
         {"a", "c"}},
        {"c removes a, already called",
         [](ListenerList<Named>& list, Named& a, Named&, Named& c) { c.then = [&] { list.Remove(a); }; },
         {"a", "b", "c"},
         {"b", "c"}},
        {"a removes b and adds it again: b hears from the next notification on",
         [](ListenerList<Named>& list, Named& a, Named& b, Named&) {
             a.then = [&] {
                 list.Remove(b);
                 list.Add(b);
                 // Clearing its own reaction keeps the next notification from removing and
                 // re-adding b again. This is safe because Hear runs a copy of the reaction.
                 a.then = nullptr;
             };
         },
         {"a", "c"},
         {"a", "c", "b"}},
        {"b adds a new listener d",
         [this](ListenerList<Named>& list, Named&, Named& b, Named&) {
             // d is made before the walk, so the reaction only adds it. Being added mid-walk, d is
             // first heard in the second notification.
             Named& d = Make("d");
             b.then = [&] {
                 list.Add(d);
                 b.then = nullptr;
             };
         },
         {"a", "b", "c"},
         {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a fresh list. m_named keeps the Named objects of earlier cases
        // alive, but the new list holds none of them.
        m_list.reset(new ListenerList<Named>);
        Named& a = Make("a");
        Named& b = Make("b");
        Named& cc = Make("c");
        m_list->Add(a);
        m_list->Add(b);
        m_list->Add(cc);
        c.arrange(*m_list, a, b, cc);
        m_heard.clear();
        EXPECT_TRUE(NotifyAll());
        EXPECT_EQ(c.first, m_heard);
        m_heard.clear();
        NotifyAll();
        EXPECT_EQ(c.second, m_heard);
    }
}

TEST_F(ListenerListTest, AListenerThatDeletesTheListEndsTheWalk)
{
    Named& a = Make("a");
    Named& b = Make("b");
    m_list->Add(a);
    m_list->Add(b);
    // Destroying the list while a is being notified must stop the walk before b.
    a.then = [this] { m_list.reset(); };
    EXPECT_FALSE(NotifyAll());
    EXPECT_EQ((std::vector<std::string>{"a"}), m_heard) << "b hears nothing from a list that is gone";
}

TEST_F(ListenerListTest, DeletingTheListInANestedNotificationEndsBothWalks)
{
    Named& a = Make("a");
    Named& b = Make("b");
    Named& c = Make("c");
    m_list->Add(a);
    m_list->Add(b);
    m_list->Add(c);
    bool nestedResult = true;
    // a clears its reaction first, so the nested notification does not recurse again when it
    // reaches a.
    a.then = [this, &a, &nestedResult] {
        a.then = nullptr;
        nestedResult = NotifyAll();
    };
    b.then = [this] { m_list.reset(); };
    EXPECT_FALSE(NotifyAll());
    EXPECT_FALSE(nestedResult);
    // The outer walk hears a and the nested walk hears a again, then b in the nested walk destroys
    // the list. Both walks then stop and return false.
    EXPECT_EQ((std::vector<std::string>{"a", "a", "b"}), m_heard);
}

TEST_F(ListenerListTest, ANestedNotificationKeepsRemovalsForTheOuterWalk)
{
    Named& a = Make("a");
    Named& b = Make("b");
    m_list->Add(a);
    m_list->Add(b);
    // a starts a nested notification in which a removes b; the outer walk,
    // resuming after a, must skip b too.
    a.then = [this, &a, &b] {
        // Replaces a's own reaction, so in the nested walk a removes b. Hear runs a copy, so the
        // replacement does not disturb the call in progress.
        a.then = [this, &b] { m_list->Remove(b); };
        NotifyAll();
    };
    EXPECT_TRUE(NotifyAll());
    // b is heard in neither walk, and only a remains registered.
    EXPECT_EQ((std::vector<std::string>{"a", "a"}), m_heard);
    EXPECT_EQ(1, m_list->GetCount());
}

}  // namespace
