#pragma once
// A ship's combat side as the arena sees it, kept in plain fields, and an arena on its own clock
// signals, so a fight can be set up and stepped without a world.

#include "simulation/spacefight/ArenaShip.h"
#include "simulation/spacefight/SpacefightArena.h"
#include "simulation/spacefight/SpacefightShipAI.h"
#include "simulation/world/ContactInfo.h"

#include <array>
#include <map>
#include <vector>

namespace ArenaTest {

using namespace Quill::FarlaneBase;

// When an overrider is set, it supplies position and rotation in place of the stored fields;
// storedPosition always returns the field.
struct TestShip : FightShip {
  hkvVec2 position;
  SpaceShipPositionOverrider* overrider = nullptr;
  float rotation = 0.0f;
  bool hasPlanet = false;
  hkvVec2 planet;
  float hullPoints = 1000.0f;
  bool invincible = false;
  // Change the shield through setShield rather than by assignment, so shieldSignal fires as it
  // would for a real ship.
  std::int32_t shield = ShieldStatus::Down;
  std::vector<float> disruptions;
  std::array<float, 3> systems{1.0f, 1.0f, 1.0f};
  std::array<std::int32_t, 3> states{1, 1, 1};
  std::int32_t ammunition = 10;
  // ArenaShipTest's worked numbers, a speed limit of 13 and a dodge value of 4, come from these
  // values.
  ShipFightValues values{300.0f, 50.0f, 4.0f, 13.0f, 2.0f, 20.0f, {}};
  float width = 20.0f;
  std::int32_t rows = 2;
  float cellWidth = 2.0f;
  // Cells are keyed by (column, row); an absent cell makes roomAt return null. The rooms are not
  // owned here.
  std::map<std::pair<std::int32_t, std::int32_t>, Room*> grid;
  std::vector<Room*> rooms;
  std::map<std::int32_t, std::vector<FightTask*>> tasks;
  float accuracy = 1.0f;
  IntSignal manouvers;
  IntSignal shieldSignal;
  // These counters are bumped by the matching raise* calls and by resetSystems, so a test can
  // check how often the arena reported each event.
  int hits = 0, blasts = 0, rams = 0, expired = 0, resets = 0;
  float systemSeconds = 0.0f;
  float lastBlast = 0.0f;

  hkvVec2 fightPosition() override { return overrider ? overrider->getPos() : position; }
  hkvVec2 storedPosition() const override { return position; }
  float fightRotation() override { return overrider ? overrider->getRotation() : rotation; }
  void setPositionOverrider(SpaceShipPositionOverrider* o) override { overrider = o; }
  // out is written even when hasPlanet is false, so only the return value says whether the planet
  // counts.
  bool targetPlanetPosition(hkvVec2& out) override {
    out = planet;
    return hasPlanet;
  }
  float hull() const override { return hullPoints; }
  // Hull is clamped at 0, so 1000 − 999 leaves 1, and a further −5 gives 0 rather than −4. An
  // invincible ship ignores every delta, heals included.
  void changeHull(float delta) override {
    if (!invincible) hullPoints = std::max(0.0f, hullPoints + delta);
  }
  std::int32_t shieldStatus() const override { return shield; }
  // The requested seconds are only recorded; the shield drops at once through setShield, so
  // listeners see Down.
  void disruptShield(float seconds) override {
    disruptions.push_back(seconds);
    setShield(ShieldStatus::Down);
  }
  void setShield(std::int32_t status) {
    shield = status;
    shieldSignal.emit(status);
  }
  void updateSystems(float seconds) override { systemSeconds += seconds; }
  void resetSystems() override { ++resets; }
  float systemValue(std::int32_t s) const override { return systems[static_cast<std::size_t>(s)]; }
  std::int32_t systemState(std::int32_t s) const override { return states[static_cast<std::size_t>(s)]; }
  std::int32_t ammunitionLeft() const override { return ammunition; }
  ShipFightValues fightValues() const override { return values; }
  float weaponAccuracy(const Room&) const override { return accuracy; }
  float interiorWidth() const override { return width; }
  std::int32_t interiorRows() const override { return rows; }
  // Column = floor((x + width/2) / cellWidth), clamped to the grid. With width 20 and cellWidth 2
  // there are 10 columns: x = 0 gives floor(10/2) = 5, and x = 40 gives floor(50/2) = 25, which
  // clamps to 9.
  std::int32_t columnAt(float x) const override {
    const auto columns = static_cast<std::int32_t>(width / cellWidth);
    return std::clamp(static_cast<std::int32_t>(std::floor((x + width / 2) / cellWidth)), 0, columns - 1);
  }
  // Returns a column's left edge: column 5 of a 20-wide hull sits at −10 + 5·2 = 0.
  float columnX(std::int32_t column) const override { return -width / 2 + column * cellWidth; }
  Room* roomAt(std::int32_t column, std::int32_t row) const override {
    auto it = grid.find({column, row});
    return it == grid.end() ? nullptr : it->second;
  }
  // out is replaced, not appended to.
  void collectRooms(std::vector<Room*>& out) const override { out = rooms; }
  // An unknown kind leaves out as it was.
  void collectFightTasks(std::int32_t kind, std::vector<FightTask*>& out) const override {
    auto it = tasks.find(kind);
    if (it != tasks.end()) out = it->second;
  }
  IntSignal& manouverRequestSignal() override { return manouvers; }
  IntSignal& shieldStatusSignal() override { return shieldSignal; }
  void receiveHacksFrom(FightShip&) override {}
  void raiseProjectileHit(const Projectile&, hkvVec2) override { ++hits; }
  // lastBlast holds only the latest damage; blasts counts them all.
  void raiseBlastHit(const Projectile&, hkvVec2, hkvVec2, float damage) override {
    ++blasts;
    lastBlast = damage;
  }
  void raiseRammed(hkvVec2) override { ++rams; }
  void raiseProjectileExpired(const Projectile&, std::int32_t) override { ++expired; }
};

// Gives fixed answers except for temperament, diplomacy and flee blocking, which a test may set.
struct TestContact : ContactInfo {
  std::int32_t type = EnemyAIType::OldWarDog;
  bool diplomacy = true;
  bool fleeBlocked = false;
  std::string getName() const override { return "Test"; }
  std::int32_t getGender() const override { return 0; }
  std::int32_t getRace() const override { return 0; }
  std::uint32_t getRandomSeed() const override { return 1; }
  std::string getQuote(std::uint32_t) const override { return {}; }
  std::int32_t getEnemyAIType() const override { return type; }
  bool isDiplomacyPossible() const override { return diplomacy; }
  bool isFleeBlocked() const override { return fleeBlocked; }
};

// Stores each value the arena sets; announceBalance also counts a hail, so hails equals the number
// of announcements.
struct TestDiplomacy : FightDiplomacy {
  TestContact contactInfo;
  float loot = 0.0f;
  float announced = 0.0f;
  float currentBalance = 0.0f;
  float cap = 0.0f;
  float minOffer = 0.0f, displayOffer = 0.0f;
  int hails = 0;
  ContactInfo& contact() override { return contactInfo; }
  float lootValue() const override { return loot; }
  float announcedBalance() const override { return announced; }
  void announceBalance(float b) override {
    announced = b;
    ++hails;
  }
  float balance() const override { return currentBalance; }
  void setBalance(float b) override { currentBalance = b; }
  void setOfferCap(float c) override { cap = c; }
  void setOffers(float m, float d) override {
    minOffer = m;
    displayOffer = d;
  }
};

// Starting work records the shift and moves state to 1; the other calls are only counted.
struct TestTask final : FightTask {
  std::int32_t type = Kind::GunTurret;
  std::int32_t state = 0;
  Room* room = nullptr;
  std::int32_t firing = 0;
  std::int32_t shieldValue = 0;
  // Hack target 0 and mode 3 hold until setHacking overwrites both.
  std::int32_t target = 0, mode = 3;
  int connects = 0, disconnects = 0, started = 0, worked = 0, commands = 0;
  std::vector<std::int32_t> shifts;
  explicit TestTask(std::int32_t t = Kind::GunTurret) : type(t) {}
  std::int32_t taskType() const override { return type; }
  std::int32_t taskState() const override { return state; }
  Room* taskRoom() const override { return room; }
  std::int32_t firingState() const override { return firing; }
  std::int32_t shieldState() const override { return shieldValue; }
  std::int32_t hackTarget() const override { return target; }
  std::int32_t hackMode() const override { return mode; }
  void setHacking(std::int32_t t, std::int32_t m) override {
    target = t;
    mode = m;
  }
  void connectSignals() override { ++connects; }
  void disconnectSignals() override { ++disconnects; }
  void crewMemberStartedWork(float, std::int32_t shift) override {
    ++started;
    shifts.push_back(shift);
    state = 1;
  }
  void doWork(float, float) override { ++worked; }
  void executeCommand(std::int32_t) override { ++commands; }
};

// Binds hit to this instance and connects it in the constructor, so recording begins as soon as
// the Recorder exists. seen keeps emissions in arrival order.
template <class... Args> struct Recorder {
  template <class S> explicit Recorder(S& signal) {
    callback.template bind<&Recorder::hit>(this);
    callback.connect(signal);
  }
  void hit(Args... args) { seen.emplace_back(args...); }
  std::vector<std::tuple<Args...>> seen;
  Quill::QuillBase::Callback<void (*)(Args...)> callback;
};

struct ArenaWorld {
  ArenaWorld() { player.position = {1000.0f, 500.0f}; }
  // By default the enemy starts 300 units above the player. The frame and tenMinutes signals are
  // handed to the fight here.
  void start(hkvVec2 enemyOffset = {0.0f, 300.0f}) {
    enemy.position = player.position + enemyOffset;
    arena.startFight(player, enemy, &diplomacy, frame, tenMinutes);
  }
  // The fixture never emits these signals; a test emits them to drive the arena's clock.
  Quill::QuillBase::Signal<void (*)()> nextUpdate;
  Quill::QuillBase::Signal<void (*)(float)> fightStep;
  Quill::QuillBase::Signal<void (*)(float)> frame;
  Quill::QuillBase::Signal<void (*)(double)> tenMinutes;
  TestShip player;
  TestShip enemy;
  TestDiplomacy diplomacy;
  // Declared after the signals because members initialise in declaration order, so nextUpdate and
  // fightStep exist before the arena takes them.
  SpacefightArena arena{nextUpdate, fightStep};
};

}  // namespace ArenaTest
