#pragma once
// Lookups in a rapidxml tree by element name. Only element nodes count: text
// and CDATA children have empty names and are never matched, even by an
// empty name.

#include <cstring>

#include <rapidxml/rapidxml.hpp>

namespace Tavro { namespace util { namespace xml {

// The first child element of node named exactly name (case-sensitive), or
// null; null for a null node or name.
inline rapidxml::xml_node<>* FirstChildElement(const rapidxml::xml_node<>* node, const char* name)
{
    if (node == nullptr || name == nullptr) {
        return nullptr;
    }
    const std::size_t nameSize = std::strlen(name);
    for (rapidxml::xml_node<>* child = node->first_node(); child != nullptr; child = child->next_sibling()) {
        if (child->type() == rapidxml::node_element && child->name_size() == nameSize &&
            std::memcmp(child->name(), name, nameSize) == 0) {
            return child;
        }
    }
    return nullptr;
}

// Each step takes the first child element with that name; a null start node
// or a missing step gives null.
inline rapidxml::xml_node<>* AdNodeAtPath(const rapidxml::xml_node<>* node, const char* name1)
{
    return FirstChildElement(node, name1);
}

inline rapidxml::xml_node<>* AdNodeAtPath(const rapidxml::xml_node<>* node, const char* name1, const char* name2)
{
    return AdNodeAtPath(AdNodeAtPath(node, name1), name2);
}

inline rapidxml::xml_node<>* AdNodeAtPath(const rapidxml::xml_node<>* node, const char* name1, const char* name2,
                                          const char* name3)
{
    return AdNodeAtPath(AdNodeAtPath(node, name1), name2, name3);
}

inline rapidxml::xml_node<>* AdNodeAtPath(const rapidxml::xml_node<>* node, const char* name1, const char* name2,
                                          const char* name3, const char* name4)
{
    return AdNodeAtPath(AdNodeAtPath(node, name1), name2, name3, name4);
}

inline rapidxml::xml_node<>* AdNodeAtPath(const rapidxml::xml_node<>* node, const char* name1, const char* name2,
                                          const char* name3, const char* name4, const char* name5)
{
    return AdNodeAtPath(AdNodeAtPath(node, name1), name2, name3, name4, name5);
}

inline rapidxml::xml_node<>* AdNodeAtPath(const rapidxml::xml_node<>* node, const char* name1, const char* name2,
                                          const char* name3, const char* name4, const char* name5, const char* name6)
{
    return AdNodeAtPath(AdNodeAtPath(node, name1), name2, name3, name4, name5, name6);
}

inline rapidxml::xml_node<>* AdNodeAtPath(const rapidxml::xml_node<>* node, const char* name1, const char* name2,
                                          const char* name3, const char* name4, const char* name5, const char* name6,
                                          const char* name7)
{
    return AdNodeAtPath(AdNodeAtPath(node, name1), name2, name3, name4, name5, name6, name7);
}

inline rapidxml::xml_node<>* AdNodeAtPath(const rapidxml::xml_node<>* node, const char* name1, const char* name2,
                                          const char* name3, const char* name4, const char* name5, const char* name6,
                                          const char* name7, const char* name8)
{
    return AdNodeAtPath(AdNodeAtPath(node, name1), name2, name3, name4, name5, name6, name7, name8);
}

}}}  // namespace Tavro::util::xml
