// The protocol's addresses, commands and replies as the code defines them (read from LCmd.h
// and LCmd.cpp at build time), with a line on what each is for, as HTML for the RS-232 help
// document. A command added to the code shows up here by itself.
#pragma once

#include <QString>
#include <span>

namespace kv90 {

enum class CatalogueKind { Address, Request, Command, Reply };

struct CatalogueRow {
    CatalogueKind kind;
    const char* name;   // the constant's name: "RecallPreset", "Comp"
    int code;           // address or code
    const char* klass;  // the message class: "CM_MCS_COMP"; "CM_MCS_CMD" for plain requests
    const char* fields; // "channel:1|ratio:2": the payload in wire order, sizes in bytes
};

std::span<const CatalogueRow> CommandCatalogueRows();

// The payload of a row as the document writes it: "channel[1] ratio[2]"; a plain request's
// argument bytes come from the request table.
QString PayloadText(const CatalogueRow& row);

// The document's tables and examples, in English or (Simplified) Chinese.
QString AddressTableHtml(bool chinese);
QString CommandTableHtml(bool chinese);
QString ReplyTableHtml(bool chinese);
QString FrameExamplesHtml(bool chinese);

} // namespace kv90
