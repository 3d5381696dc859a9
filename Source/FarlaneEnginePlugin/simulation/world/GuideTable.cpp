/*
 * Builds a fixed table of guide topics, each with a title, a list of page ids and an on-screen
 * anchor. The anchor is given as one horizontal and one vertical area name. The constructor copies
 * each row of kTopics into mTopics and turns the two area names into fractions through
 * horizontalArea and verticalArea. After that, topic() returns a topic by its row index. Several
 * topics share a title, such as "Rooms" and "Galaxy map", and stay apart only by their id.
 */
#include "simulation/world/GuideTable.h"

#include <initializer_list>
#include <utility>

namespace Quill::FarlaneBase {

namespace {

using Area = std::pair<const char*, float>;

// Horizontal anchor fractions keyed by area name. The two area tables are searched separately, so
// "TravelInfo" gives 0.39 here and 0.485 in the vertical table.
const Area kHorizontalAreas[] = {
    {"LeftMenue", 0.09f},    {"TravelInfo", 0.39f},           {"Notifications", 0.625f},
    {"NodeCrew", 0.08f},     {"NodeTask", 0.22f},             {"NodeFinace", 0.36f},
    {"NodeResearch", 0.5f},  {"NodeResearchSubMenue", 0.325f}, {"NodeMissions", 0.641f},
    {"NodeOverview", 0.65f}, {"RoomMaintenance", 0.6f},       {"Left", 0.17f},
    {"Popup", 0.25f},        {"Fight", 0.4f},
};

// Vertical anchor fractions keyed by area name. Some areas share a value: "JobCenter" and
// "TravelInfo" are both 0.485, and "RoomMaintenance" and "CrewStatus" are both 0.45.
const Area kVerticalAreas[] = {
    {"StationOutside", 0.095f}, {"StationInside", 0.175f}, {"Merchant", 0.255f},
    {"Shipyard", 0.325f},       {"Bulletin", 0.405f},      {"JobCenter", 0.485f},
    {"SolarMap", 0.565f},       {"GalaxyMap", 0.645f},     {"TravelInfo", 0.485f},
    {"TimeFlow", 0.14f},        {"Notifications", 0.09f},  {"Node", 0.18f},
    {"ResearchSolarSys", 0.235f}, {"ResearchGalaxy", 0.3f}, {"ResearchRooms", 0.365f},
    {"RoomMaintenance", 0.45f}, {"CrewStatus", 0.45f},     {"Popup", 0.5f},
    {"Fight", 0.12f},
};

// horizontal and vertical must name an entry in kHorizontalAreas and kVerticalAreas respectively.
struct TopicRow {
  const char* title;
  std::initializer_list<std::int32_t> pages;
  const char* horizontal;
  const char* vertical;
};

// Id = row.
const TopicRow kTopics[GuideTable::TopicCount] = {
    {"Zeltoguide", {3174, 3175}, "LeftMenue", "StationOutside"},
    {"Space Station", {3176}, "LeftMenue", "StationOutside"},
    {"Autosave", {3177}, "LeftMenue", "StationInside"},
    {"Merchant", {3178}, "LeftMenue", "Merchant"},
    {"Shipyard", {3179}, "LeftMenue", "Shipyard"},
    {"Rooms", {3180, 3181, 3182, 3183}, "LeftMenue", "Shipyard"},
    {"Rooms", {3184}, "LeftMenue", "Shipyard"},
    {"Ships", {3185, 3186}, "LeftMenue", "Shipyard"},
    {"Missions", {3187}, "LeftMenue", "Bulletin"},
    {"Combat", {3188}, "LeftMenue", "Bulletin"},
    {"Deliveries", {3189}, "LeftMenue", "Bulletin"},
    {"Passengers", {3190}, "LeftMenue", "Bulletin"},
    {"Smuggling", {3191}, "LeftMenue", "Bulletin"},
    {"Job center", {3192}, "LeftMenue", "JobCenter"},
    {"Job scout", {3193}, "LeftMenue", "JobCenter"},
    {"Crewbar", {3194, 3195}, "LeftMenue", "JobCenter"},
    {"Solar map", {3196}, "LeftMenue", "SolarMap"},
    {"Solar travel", {3197}, "TravelInfo", "TravelInfo"},
    {"Planetary traits", {3198, 3199}, "TravelInfo", "TravelInfo"},
    {"Solar traveller", {3200}, "TravelInfo", "TravelInfo"},
    {"Galaxy map", {3201, 3202}, "LeftMenue", "GalaxyMap"},
    {"Galaxy map", {3203}, "TravelInfo", "TravelInfo"},
    {"Timeflow", {3204, 3205, 3206}, "LeftMenue", "TimeFlow"},
    {"Notifications", {3207, 3208}, "Notifications", "Notifications"},
    {"N.O.D.E.", {3209}, "NodeCrew", "Node"},
    {"Crew", {3210}, "NodeCrew", "Node"},
    {"Tasks", {3211, 3212}, "NodeTask", "Node"},
    {"Balances and loans", {3213}, "NodeFinace", "Node"},
    {"Research", {3214}, "NodeResearch", "Node"},
    {"Solar research", {3215}, "NodeResearchSubMenue", "ResearchSolarSys"},
    {"Galaxy research", {3216}, "NodeResearchSubMenue", "ResearchGalaxy"},
    {"Technology research", {3217, 3218}, "NodeResearchSubMenue", "ResearchRooms"},
    {"Mission Details", {3219}, "NodeMissions", "Node"},
    {"Ship overview", {3220}, "NodeOverview", "Node"},
    {"Room maintenance", {3221, 3222}, "RoomMaintenance", "RoomMaintenance"},
    {"Travel breakdown", {3223, 3224}, "RoomMaintenance", "RoomMaintenance"},
    {"On fire", {3225}, "Left", "CrewStatus"},
    {"On strike", {3226}, "Left", "CrewStatus"},
    {"Sick", {3227, 3228}, "Left", "CrewStatus"},
    {"Dead", {3229}, "Left", "CrewStatus"},
    {"Promotion", {3230}, "Left", "CrewStatus"},
    {"Skill points", {3231}, "Popup", "Popup"},
    {"Needs and Specials", {3232}, "Popup", "Popup"},
    {"Space fights", {3233}, "Fight", "Fight"},
    {"Maneuvers", {3234}, "Fight", "Fight"},
    {"Shooting", {3235}, "Fight", "Fight"},
    {"Shields", {3236}, "Fight", "Fight"},
    {"Hacking", {3237}, "Fight", "Fight"},
    {"Diplomacy", {3238}, "Fight", "Fight"},
    {"Looting", {3239}, "Left", "CrewStatus"},
    {"Customs scans", {3240}, "Popup", "Popup"},
    {"Customs hacking", {3241}, "Popup", "Popup"},
    {"Customs bribe", {3242}, "Popup", "Popup"},
    {"Customs fine", {3243}, "Popup", "Popup"},
    {"Customs Ban", {3244}, "LeftMenue", "StationOutside"},
    {"Cataports", {3245, 3246}, "LeftMenue", "StationOutside"},
    {"Preferrences", {3253, 3247}, "LeftMenue", "JobCenter"},  // 3253 comes first on purpose
    {"Far Scan", {3248, 3249}, "TravelInfo", "TravelInfo"},
    {"Relationships", {3250}, "NodeCrew", "Node"},
    {"Socializing", {3251}, "NodeCrew", "Node"},
    {"Study room", {3252}, "Popup", "Popup"},
};

// A linear scan with exact string comparison, where the first match wins. An unknown name gives
// -1.0f rather than an error, so a misspelled area in a topic row shows up only as a coordinate of
// -1.
template <std::size_t N> float lookUp(const Area (&areas)[N], const std::string& name) {
  for (const Area& area : areas) {
    if (name == area.first) return area.second;
  }
  return -1.0f;
}

}  // namespace

float GuideTable::horizontalArea(const std::string& name) { return lookUp(kHorizontalAreas, name); }
float GuideTable::verticalArea(const std::string& name) { return lookUp(kVerticalAreas, name); }

// The id is the row index. For example, row 0 becomes "Zeltoguide" with pages 3174 and 3175, x =
// 0.09 from "LeftMenue" and y = 0.095 from "StationOutside". The page order is copied as listed,
// so row order and page order together decide what the guide shows.
GuideTable::GuideTable() {
  for (int id = 0; id < TopicCount; ++id) {
    const TopicRow& row = kTopics[id];
    GuideTopic& topic = mTopics[static_cast<std::size_t>(id)];
    topic.id = id;
    topic.title = row.title;
    topic.pages.assign(row.pages.begin(), row.pages.end());
    topic.x = horizontalArea(row.horizontal);
    topic.y = verticalArea(row.vertical);
  }
}

// Any id below 0 or at TopicCount or above gives nullptr. Otherwise the function returns a pointer
// into this table's own mTopics, which is valid for as long as the table exists.
const GuideTopic* GuideTable::topic(int id) const {
  if (id < 0 || id >= TopicCount) return nullptr;
  return &mTopics[static_cast<std::size_t>(id)];
}

}  // namespace Quill::FarlaneBase
