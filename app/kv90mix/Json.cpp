#include "Json.h"

#include <cstdio>

namespace kv90::cli {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // Names are single-byte ASCII; anything else is shown as its byte value.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

namespace {

bool IsFlat(const ParamNode& node) {
    for (const ParamNode& c : node.children)
        if (c.kind == ParamNode::Kind::Object || c.kind == ParamNode::Kind::Array) return false;
    return true;
}

} // namespace

std::string ToJson(const ParamNode& node, int indent) {
    switch (node.kind) {
    case ParamNode::Kind::Number:
        return std::to_string(node.number);
    case ParamNode::Kind::Text:
        return JsonString(node.text);
    case ParamNode::Kind::Object:
    case ParamNode::Kind::Array:
        break;
    }
    const bool object = node.kind == ParamNode::Kind::Object;
    // Small records (a filter slot, a mix) stay on one line so a preset reads well in a diff.
    const bool oneLine = IsFlat(node) && node.children.size() <= 4;
    const std::string pad(size_t(indent + 2), ' ');
    std::string out = object ? "{" : "[";
    for (size_t i = 0; i < node.children.size(); ++i) {
        const ParamNode& c = node.children[i];
        out += i ? "," : "";
        if (!oneLine) {
            out += '\n';
            out += pad;
        } else if (i) {
            out += ' ';
        }
        if (object) out += JsonString(c.key) + ": ";
        out += ToJson(c, indent + 2);
    }
    if (!oneLine && !node.children.empty()) {
        out += '\n';
        out.append(size_t(indent), ' ');
    }
    return out + (object ? "}" : "]");
}

} // namespace kv90::cli
