#include "Json.h"

namespace kv90::cli {

nlohmann::ordered_json TextValue(std::string_view bytes) {
    // Each byte is the character of that code (Latin-1), so every name is valid UTF-8 text
    // and its bytes come back from the escapes.
    std::string utf8;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            utf8 += char(c);
        } else {
            utf8 += char(0xC0 | (c >> 6));
            utf8 += char(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

nlohmann::ordered_json ToJson(const ParamNode& node) {
    switch (node.kind) {
    case ParamNode::Kind::Number:
        return node.number;
    case ParamNode::Kind::Text:
        return TextValue(node.text);
    case ParamNode::Kind::Object: {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (const ParamNode& c : node.children)
            object[c.key] = ToJson(c);
        return object;
    }
    case ParamNode::Kind::Array:
        break;
    }
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const ParamNode& c : node.children)
        array.push_back(ToJson(c));
    return array;
}

std::string JsonText(const nlohmann::ordered_json& doc) {
    return doc.dump(2, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace kv90::cli
