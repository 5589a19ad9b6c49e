// What the front-desk panel needs of the controller: its files served without a token while
// the API still wants one, the caller's role and rights, and channel curves that follow the
// room's values.
#include "VenueRig.h"

namespace kv90::venue::test {
namespace {

using nlohmann::json;

// Each test gets a fresh rig, starts a service on it in SetUp and then speaks to that service only
// over HTTP through Call. What one request sets is therefore checked by what a later request
// answers, not by looking inside the service.
class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override { service = rig.StartService(); }

    HttpResult Call(const std::string& method, const std::string& target,
                    const std::string& token = kInstaller, const std::string& body = {}) {
        return Http(int(service->Port()), method, target, token, body);
    }

    // The order matters: members are destroyed in reverse, so the service goes down before the rig
    // it was started from.
    VenueRig rig;
    std::unique_ptr<VenueService> service;
};

TEST_F(PanelTest, FilesArePublicWhileTheApiWantsAToken) {
    const HttpResult page = Call("GET", "/", "");
    ASSERT_EQ(page.status, 200);
    EXPECT_NE(page.head.find("Content-Type: text/html"), std::string::npos);
    EXPECT_NE(page.head.find("Content-Security-Policy: default-src 'none'"), std::string::npos);
    EXPECT_NE(page.text.find("<script src=\"panel.js\""), std::string::npos);
    for (const char* file : {"/panel.js", "/texts.js", "/panel.css"}) {
        const HttpResult f = Call("GET", file, "");
        EXPECT_EQ(f.status, 200) << file;
        EXPECT_NE(f.head.find("X-Content-Type-Options: nosniff"), std::string::npos) << file;
    }
    // Nothing else of the program's resources, and no way out of the folder.
    for (const char* other :
         {"/nothing.html", "/../panel.js", "/%2e%2e/panel.js", "/panel/index.html", "/.js"})
        EXPECT_EQ(Call("GET", other, "").status, 404) << other;
    // A wrong method on a page path is refused with 405 and no demand for a token, while the API
    // paths below answer 401.
    EXPECT_EQ(Call("POST", "/", "", "{}").status, 405);
    EXPECT_EQ(Call("GET", "/api/v1/rooms", "").status, 401);
    EXPECT_EQ(Call("GET", "/api/v1/me", "").status, 401);
    // The bare prefix counts as API too: it gives 401, not the 404 of an unknown file.
    EXPECT_EQ(Call("GET", "/api", "").status, 401);
}

TEST_F(PanelTest, MeTellsTheRoleAndWhatItMaySet) {
    const json staff = Call("GET", "/api/v1/me", kStaff).Json();
    EXPECT_EQ(staff["token"], "bar");
    EXPECT_EQ(staff["role"], "staff");
    // Compared as a whole JSON value, so a missing, extra or reordered path fails.
    EXPECT_EQ(staff["may_set"], json(DefaultStaffPaths()));
    const json installer = Call("GET", "/api/v1/me").Json();
    EXPECT_EQ(installer["role"], "installer");
    EXPECT_EQ(installer["may_set"], json({"*"}));
}

TEST_F(PanelTest, CurveFollowsTheRoomsValues) {
    const HttpResult flat = Call("GET", "/api/v1/rooms/r1/curves/InC?points=300", kStaff);
    ASSERT_EQ(flat.status, 200) << flat.text;
    const json points = flat.Json()["points"];
    // This has to stop the test on failure, because points 0 and 299 are read by index below. A
    // point is a pair: frequency first, then gain.
    ASSERT_EQ(points.size(), 300u);
    // From the plot's left edge to the grid's end, rising in frequency.
    EXPECT_NEAR(points[0][0].get<double>(), 15.0, 0.1);
    EXPECT_NEAR(points[299][0].get<double>(), 47873.85, 0.01);
    for (size_t i = 1; i < points.size(); ++i)
        ASSERT_GT(points[i][0].get<double>(), points[i - 1][0].get<double>());

    const HttpResult set =
        Call("PATCH", "/api/v1/rooms/r1/params", kInstaller, R"({"InC.band.1.gain": "6dB"})");
    ASSERT_EQ(set.status, 200) << set.text;
    const json boosted = Call("GET", "/api/v1/rooms/r1/curves/InC?points=300", kStaff).Json();
    double peak = -100;
    for (const json& p : boosted["points"])
        peak = std::max(peak, p[1].get<double>());
    // The 300 sampled frequencies need not hit the top of the boost exactly, so the highest sample
    // may lie a little off the 6 dB set above: 5.7 to 6.3 passes.
    EXPECT_NEAR(peak, 6.0, 0.3);
    EXPECT_EQ(boosted["eqbypass"], false);
    // Another room and another channel keep their own curves.
    const json other = Call("GET", "/api/v1/rooms/r2/curves/InC").Json();
    // The first gain of the curve read before the edit is the reference for r2. An exact match at
    // every point shows both that r1's boost did not leak and that an untouched curve is level.
    const double flatGain = flat.Json()["points"][0][1].get<double>();
    for (const json& p : other["points"])
        ASSERT_EQ(p[1].get<double>(), flatGain);
    // Without a points parameter a curve has 256 points.
    EXPECT_EQ(Call("GET", "/api/v1/rooms/r1/curves/InA").Json()["points"].size(), 256u);
}

TEST_F(PanelTest, CurveRequestsThatCannotBeAnsweredAreRefused) {
    struct Case {
        const char* target;
        int status;
        // Looked for as a part of the answer's detail, not compared whole.
        const char* detail;
    };
    for (const Case& c : {
             // The point counts further down sit just outside the range: 1 is below 2, 4097 is
             // above 4096, and 9x starts with a digit but is not a number as a whole.
             Case{"/api/v1/rooms/r1/curves/InZ", 404, "no channel 'InZ'"},
             Case{"/api/v1/rooms/nope/curves/InC", 404, "no room 'nope'"},
             Case{"/api/v1/rooms/r1/curves/InC?points=1", 400, "points: give 2 to 4096"},
             Case{"/api/v1/rooms/r1/curves/InC?points=4097", 400, "points: give 2 to 4096"},
             Case{"/api/v1/rooms/r1/curves/InC?points=9x", 400, "points: give 2 to 4096"},
             Case{"/api/v1/rooms/absent/curves/InC", 409, ""},
             Case{"/api/v1/rooms/locked/curves/InC", 423, ""},
         }) {
        const HttpResult r = Call("GET", c.target, kStaff);
        EXPECT_EQ(r.status, c.status) << c.target << " " << r.text;
        EXPECT_NE(r.Detail().find(c.detail), std::string::npos) << c.target << " " << r.text;
    }
    // The installer token is used so that the refusal comes from the method, not from missing
    // rights.
    EXPECT_EQ(Call("POST", "/api/v1/rooms/r1/curves/InC", kInstaller, "{}").status, 405);
}

} // namespace
} // namespace kv90::venue::test
