/*
 * Renders one table row and its stored integer as an ordered JSON object; a number row gets value
 * and unit only when PhysicalOf yields one.
 */
#include "model/ParamJson.h"

#include "model/ParamText.h"

namespace kv90 {

nlohmann::ordered_json ValueJson(const ParamRow& row, int stored) {
    nlohmann::ordered_json v = {
        {"path", row.path}, {"stored", stored}, {"text", ValueText(row.display, stored)}};
    if (row.kind == ParamKind::Number)
        if (const auto x = PhysicalOf(row.display, stored)) {
            v["value"] = *x;
            v["unit"] = std::string(UnitOf(row.display));
        }
    return v;
}

} // namespace kv90
