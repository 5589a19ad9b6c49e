/*
 * Holds the description of the HTTP and WebSocket interface as one raw string and turns it into a
 * JSON object the first time OpenApiDocument is called; later calls hand out the same object.
 * Nothing here is derived from the code that answers the requests, so a change to a route, a
 * status or a limit has to be made in the text as well. For example, the curve request's default
 * of 256 points and maximum of 4096 repeat kCurvePointsDefault and kCurvePointsMax, and the four
 * room states repeat the names RoomStateName returns.
 */
#include "venue/OpenApi.h"

namespace kv90::venue {

namespace {

// Kept as JSON text: it reads as the document it is.
constexpr const char* kDocument = R"json({
  "openapi": "3.0.3",
  "info": {
    "title": "kv90mixd venue controller",
    "version": "1",
    "description": "Rooms of a karaoke venue, each with its KV-90MIX box, by parameter path. Every request needs 'Authorization: Bearer TOKEN' (unless the service runs on loopback without a token file). Values are in the parameter's physical unit ('kv90mix params' lists paths, units and ranges); raw=1 takes and gives the stored integers. Errors are application/problem+json with 'detail' and, where a parameter is concerned, 'param'. WebSocket: /api/v1/ws (see the x-websocket section)."
  },
  "servers": [{"url": "/api/v1"}],
  "security": [{"bearer": []}],
  "components": {
    "securitySchemes": {"bearer": {"type": "http", "scheme": "bearer"}},
    "parameters": {
      "room": {"name": "id", "in": "path", "required": true, "schema": {"type": "string"}},
      "raw": {"name": "raw", "in": "query", "schema": {"type": "string", "enum": ["0", "1"]},
              "description": "1: stored integers instead of physical values"}
    },
    "schemas": {
      "Problem": {"type": "object", "properties": {
        "type": {"type": "string"}, "title": {"type": "string"}, "status": {"type": "integer"},
        "detail": {"type": "string"}, "instance": {"type": "string"}, "param": {"type": "string"}}},
      "Room": {"type": "object", "properties": {
        "id": {"type": "string"}, "name": {"type": "string"},
        "groups": {"type": "array", "items": {"type": "string"}},
        "state": {"type": "string", "enum": ["linking", "linked", "lost", "locked"]},
        "reason": {"type": "string"},
        "preset": {"nullable": true, "type": "object", "properties": {
          "key": {"type": "string", "example": "U03"}, "name": {"type": "string"}}}}},
      "Values": {"type": "object", "additionalProperties": {"oneOf": [
        {"type": "number"}, {"type": "string"}, {"type": "boolean"}]},
        "example": {"Out1.voice.mix.music": 60, "mute.all": "off"}},
      "Value": {"type": "object", "properties": {
        "path": {"type": "string"}, "stored": {"type": "integer"}, "text": {"type": "string"},
        "value": {"type": "number"}, "unit": {"type": "string"}}},
      "Preset": {"type": "object", "required": ["preset"], "properties": {
        "preset": {"type": "string", "example": "U03"},
        "name": {"type": "string", "maxLength": 7, "description": "store only"}}}
    },
    "responses": {
      "Problem": {"description": "the request was refused or failed",
        "content": {"application/problem+json": {"schema": {"$ref": "#/components/schemas/Problem"}}}}
    }
  },
  "paths": {
    "/openapi.json": {"get": {"summary": "this document",
      "responses": {"200": {"description": "the document"}}}},
    "/rooms": {"get": {"summary": "every room: id, name, groups, state, current preset",
      "responses": {"200": {"description": "rooms", "content": {"application/json": {"schema": {
        "type": "object", "properties": {"rooms": {"type": "array",
        "items": {"$ref": "#/components/schemas/Room"}}}}}}},
        "401": {"$ref": "#/components/responses/Problem"}}}},
    "/rooms/{id}": {"get": {"summary": "one room, with its stored presets and caps",
      "parameters": [{"$ref": "#/components/parameters/room"}],
      "responses": {"200": {"description": "the room"},
        "404": {"$ref": "#/components/responses/Problem"}}}},
    "/rooms/{id}/params": {
      "get": {"summary": "parameter values; all when no path is given",
        "parameters": [{"$ref": "#/components/parameters/room"}, {"$ref": "#/components/parameters/raw"},
          {"name": "path", "in": "query", "schema": {"type": "string"},
           "description": "a path or a pattern ('*' within a segment); may be repeated"}],
        "responses": {"200": {"description": "{room, values: {path: value}}"},
          "404": {"$ref": "#/components/responses/Problem"},
          "409": {"$ref": "#/components/responses/Problem"},
          "423": {"$ref": "#/components/responses/Problem"}}},
      "patch": {"summary": "set values; all are checked (range, rights, caps) before any is sent; the answer shows what the box holds, read back",
        "parameters": [{"$ref": "#/components/parameters/room"}, {"$ref": "#/components/parameters/raw"}],
        "requestBody": {"required": true, "content": {"application/json": {
          "schema": {"$ref": "#/components/schemas/Values"}}}},
        "responses": {"200": {"description": "{room, values: [{path, before, after, held}]}"},
          "400": {"$ref": "#/components/responses/Problem"},
          "403": {"$ref": "#/components/responses/Problem"},
          "404": {"$ref": "#/components/responses/Problem"},
          "409": {"$ref": "#/components/responses/Problem"},
          "413": {"$ref": "#/components/responses/Problem"},
          "423": {"$ref": "#/components/responses/Problem"}}}},
    "/rooms/{id}/recall": {"post": {"summary": "recall a preset (F01, U01..U16)",
      "parameters": [{"$ref": "#/components/parameters/room"}],
      "requestBody": {"required": true, "content": {"application/json": {
        "schema": {"$ref": "#/components/schemas/Preset"}}}},
      "responses": {"200": {"description": "the room after the recall"},
        "400": {"$ref": "#/components/responses/Problem"},
        "409": {"$ref": "#/components/responses/Problem"},
        "423": {"$ref": "#/components/responses/Problem"}}}},
    "/rooms/{id}/store": {"post": {"summary": "store the current settings as a user preset (installer tokens)",
      "parameters": [{"$ref": "#/components/parameters/room"}],
      "requestBody": {"required": true, "content": {"application/json": {
        "schema": {"$ref": "#/components/schemas/Preset"}}}},
      "responses": {"200": {"description": "the room after the store"},
        "400": {"$ref": "#/components/responses/Problem"},
        "403": {"$ref": "#/components/responses/Problem"},
        "409": {"$ref": "#/components/responses/Problem"}}}},
    "/rooms/{id}/levels": {"get": {"summary": "the box's next level report",
      "parameters": [{"$ref": "#/components/parameters/room"}],
      "responses": {"200": {"description": "{room, levels: [byte, ...]}"},
        "409": {"$ref": "#/components/responses/Problem"},
        "504": {"$ref": "#/components/responses/Problem"}}}},
    "/rooms/{id}/curves/{channel}": {"get": {"summary": "a channel's EQ response as the editor's plot draws it",
      "parameters": [{"$ref": "#/components/parameters/room"},
        {"name": "channel", "in": "path", "required": true, "schema": {"type": "string",
          "enum": ["InA", "InB", "InC", "Out1", "Out2", "Out3", "Out4", "Out5", "Out6"]}},
        {"name": "points", "in": "query", "schema": {"type": "integer", "minimum": 2, "maximum": 4096, "default": 256}}],
      "responses": {"200": {"description": "{room, channel, eqbypass, points: [[hz, dB], ...]} from about 15 Hz up"},
        "400": {"$ref": "#/components/responses/Problem"},
        "404": {"$ref": "#/components/responses/Problem"},
        "409": {"$ref": "#/components/responses/Problem"}}}},
    "/me": {"get": {"summary": "the token's name, role and the paths it may set",
      "responses": {"200": {"description": "{token, role: staff|installer, may_set: [pattern] ('*' for all)}"}}}},
    "/groups": {"get": {"summary": "groups and their rooms",
      "responses": {"200": {"description": "{groups: {name: [room id]}}"}}}},
    "/groups/{group}/params": {"post": {"summary": "the same change for every room of the group, ramped",
      "parameters": [{"name": "group", "in": "path", "required": true, "schema": {"type": "string"}},
        {"$ref": "#/components/parameters/raw"}],
      "requestBody": {"required": true, "content": {"application/json": {"schema": {
        "type": "object", "required": ["values"], "properties": {
          "values": {"$ref": "#/components/schemas/Values"},
          "ramp_ms": {"type": "integer", "minimum": 0, "maximum": 60000}}}}}},
      "responses": {"200": {"description": "{group, rooms: [{room, status, values | detail}]}; rooms not linked are listed with their status"},
        "400": {"$ref": "#/components/responses/Problem"},
        "403": {"$ref": "#/components/responses/Problem"},
        "404": {"$ref": "#/components/responses/Problem"}}}}
  },
  "x-websocket": {
    "path": "/api/v1/ws",
    "auth": "the Authorization header of the upgrade, or a first message {\"type\": \"auth\", \"token\": \"...\"}",
    "client": ["{\"type\": \"subscribe\", \"rooms\": [\"room7\"] or [\"*\"], \"levels\": true}",
               "{\"type\": \"unsubscribe\", \"rooms\": [...]}",
               "{\"type\": \"set\", \"id\": 1, \"room\": \"room7\", \"values\": {...}}"],
    "server": ["{\"type\": \"param\", \"room\", \"path\", \"stored\", \"text\", \"value\", \"unit\"}",
               "{\"type\": \"state\", \"room\", \"state\", \"reason\"}",
               "{\"type\": \"preset\", \"room\", \"preset\"}",
               "{\"type\": \"levels\", \"room\", \"levels\", \"meters\": [7 bar positions 0..10: mic A, mic B, music, Out1..Out4]} at most 4 a second",
               "{\"type\": \"result\", \"id\", \"status\", \"body\"}",
               "{\"type\": \"error\", \"detail\"}"]
  }
})json";

} // namespace

// The ordered variant of the JSON type keeps keys in the order they are written, so the document
// starts with openapi and info; plain nlohmann::json would sort them by name and put components
// first. The literal needs its json delimiter: the summary "recall a preset (F01, U01..U16)" has a
// closing parenthesis followed by a quote, which would end a raw string that has no delimiter.
// Because the literal is raw, backslashes reach the parser unchanged, and the escaped quotes of
// the x-websocket examples become plain quotes inside JSON strings.
const nlohmann::ordered_json& OpenApiDocument() {
    // A local static is initialised by the first call, and other threads that call meanwhile wait
    // for it. To the compiler the document is just a string, so a missing comma or brace shows up
    // at that first call and not in the build: parse throws, the static stays uninitialised and
    // the next call tries again. Parsing checks JSON syntax alone. A $ref is an ordinary string to
    // it, so after renaming an entry under components, search the text for references to the old
    // name.
    static const nlohmann::ordered_json doc = nlohmann::ordered_json::parse(kDocument);
    // The object lives until the program ends, so a caller may keep the reference. Storing the
    // result in a plain auto variable copies the whole tree; const auto& does not. A caller that
    // wants to alter something, such as the servers entry, has to work on such a copy, since the
    // shared object is const.
    return doc;
}

} // namespace kv90::venue
