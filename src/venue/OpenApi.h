// The OpenAPI 3 document of /api/v1, served at GET /api/v1/openapi.json.
#pragma once

#include <nlohmann/json.hpp>

namespace kv90::venue {

const nlohmann::ordered_json& OpenApiDocument();

} // namespace kv90::venue
