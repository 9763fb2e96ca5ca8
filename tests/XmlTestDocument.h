#pragma once
// A rapidxml document parsed with the default flags, as the library parses
// ad answers, over its own copy of the text.

#include <string>
#include <vector>

#include <rapidxml/rapidxml.hpp>

class XmlTestDocument {
public:
    explicit XmlTestDocument(const std::string& xml) : m_text(xml.begin(), xml.end())
    {
        m_text.push_back('\0');
        m_document.parse<0>(m_text.data());
    }

    rapidxml::xml_document<>* Root() { return &m_document; }
    // The first element of the document, named name.
    rapidxml::xml_node<>* Element(const char* name) { return m_document.first_node(name); }
    const std::vector<char>& Text() const { return m_text; }

private:
    std::vector<char> m_text;
    rapidxml::xml_document<> m_document;
};
