/*
 * Tests AdNodeAtPath, which starts at a given node and, for each name in turn, moves to that
 * node's first child element with exactly that name. It gives null once a step finds no match or
 * the start node is null. XmlTestDocument parses each text with rapidxml's default flags. The AD
 * text holds siblings that differ only in letter case or in order, so the node a lookup returns
 * shows which rule chose it.
 */
#include "XMLUtil.h"

#include <string>

#include <gtest/gtest.h>

#include "XmlTestDocument.h"

namespace {

using Tavro::util::xml::AdNodeAtPath;

// Each node's text names it, so a lookup is checked by what it found.
const char* const AD = "<ad type=\"halvex\">"
                       "<xhtml>"
                       "<ilapresponse>"
                       "<Message>upper</Message>"
                       "<message>m"
                       "<a><b><c><d>d-first</d><d>d-second</d></c></b></a>"
                       "</message>"
                       "<message>second message</message>"
                       "</ilapresponse>"
                       "</xhtml>"
                       "</ad>";

// With default flags an element's value is its first text, so <message>m<a>… yields "m". "(null)"
// makes a missed node readable in failure messages.
std::string TextOf(const rapidxml::xml_node<>* node)
{
    return node != nullptr ? std::string(node->value(), node->value_size()) : std::string("(null)");
}

TEST(XMLUtilTest, EachStepTakesTheFirstChildElementOfThatName)
{
    XmlTestDocument doc(AD);
    // The lowercase "message" holding "m" is found: "Message" differs in case, and "second
    // message" comes later.
    EXPECT_EQ("m", TextOf(AdNodeAtPath(doc.Root(), "ad", "xhtml", "ilapresponse", "message")));
    EXPECT_EQ("upper", TextOf(AdNodeAtPath(doc.Root(), "ad", "xhtml", "ilapresponse", "Message")));
    // Of the two d elements under c, the first, "d-first", wins.
    EXPECT_EQ("d-first",
              TextOf(AdNodeAtPath(doc.Root(), "ad", "xhtml", "ilapresponse", "message", "a", "b", "c", "d")));
}

// One lookup per path length, from one name to eight, checks that no overload stops early.
TEST(XMLUtilTest, EveryOverloadWalksItsWholePath)
{
    XmlTestDocument doc("<n1><n2><n3><n4><n5><n6><n7><n8>deep</n8></n7></n6></n5></n4></n3></n2></n1>");
    rapidxml::xml_node<>* root = doc.Root();
    EXPECT_EQ("n1", std::string(AdNodeAtPath(root, "n1")->name()));
    EXPECT_EQ("n2", std::string(AdNodeAtPath(root, "n1", "n2")->name()));
    EXPECT_EQ("n3", std::string(AdNodeAtPath(root, "n1", "n2", "n3")->name()));
    EXPECT_EQ("n4", std::string(AdNodeAtPath(root, "n1", "n2", "n3", "n4")->name()));
    EXPECT_EQ("n5", std::string(AdNodeAtPath(root, "n1", "n2", "n3", "n4", "n5")->name()));
    EXPECT_EQ("n6", std::string(AdNodeAtPath(root, "n1", "n2", "n3", "n4", "n5", "n6")->name()));
    EXPECT_EQ("n7", std::string(AdNodeAtPath(root, "n1", "n2", "n3", "n4", "n5", "n6", "n7")->name()));
    EXPECT_EQ("deep", TextOf(AdNodeAtPath(root, "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8")));
}

TEST(XMLUtilTest, MissingStepsGiveNull)
{
    XmlTestDocument doc(AD);
    rapidxml::xml_node<>* root = doc.Root();
    // The document node itself is the start, so the first name must be a child of it, which is
    // "ad", not "xhtml".
    EXPECT_EQ(nullptr, AdNodeAtPath(root, "xhtml"));  // paths start below the given node
    EXPECT_EQ(nullptr, AdNodeAtPath(root, "ad", "XHTML"));
    // message is a grandchild of xhtml, and steps cannot skip a level.
    EXPECT_EQ(nullptr, AdNodeAtPath(root, "ad", "xhtml", "message"));
    // A prefix of a name does not match.
    EXPECT_EQ(nullptr, AdNodeAtPath(root, "ad", "xhtml", "ilapresponse", "messag"));
    EXPECT_EQ(nullptr, AdNodeAtPath(root, "ad", "xhtml", "ilapresponse", "message", "a", "b", "c", "e"));
    // A null start gives null for short and long paths alike.
    EXPECT_EQ(nullptr, AdNodeAtPath(nullptr, "ad"));
    EXPECT_EQ(nullptr, AdNodeAtPath(nullptr, "ad", "xhtml", "ilapresponse", "message"));
}

TEST(XMLUtilTest, TextAndCdataChildrenAreNeverSteps)
{
    // Text and CDATA nodes have empty names; an empty step must not find them.
    XmlTestDocument doc("<root>text<![CDATA[cdata]]><child/></root>");
    // The empty name must match neither the text node nor the CDATA node.
    EXPECT_EQ(nullptr, AdNodeAtPath(doc.Root(), "root", ""));
    EXPECT_NE(nullptr, AdNodeAtPath(doc.Root(), "root", "child"));
}

}  // namespace
