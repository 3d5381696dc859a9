// The crew of a running game stands in the player ship as figures assembled from the shipped part
// files: body, head, hair and eyegear as the appearance catalogue draws them from the member's
// identity, the body in the uniform's texture, the hair in its palette colour. A new campaign game
// starts without crew; its members come by hiring, and a loaded game's crew gets its figures when
// the game starts. A fired member's figure goes; a dead one stays until the body is dismissed.
#include "presentation/CrewPresentation.h"

#include "support/RunningGame.h"
#include "control/GameWorldSession.h"
#include "presentation/AppearanceCatalogue.h"
#include "presentation/BubbleComponent.h"
#include "presentation/CharacterComponent.h"
#include "presentation/PlayerShip.h"
#include "presentation/UIEntityRenderLoop.h"
#include "simulation/crew/CrewMember.h"
#include "simulation/crew/Passenger.h"
#include "simulation/crew/PresentedCharacter.h"
#include "simulation/crew/ProfileGenerator.h"
#include "simulation/crew/RoomRobot.h"
#include "simulation/planets/EmploymentOffice.h"
#include "simulation/world/GameWorld.h"

#include "Platform/engine/MeshBuffer.h"
#include "Platform/engine/Models.h"
#include "Platform/engine/Renderer.h"
#include "Platform/engine/Shaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace Quill::Farlane;
using Quill::FarlaneBase::CharacterProfile;
using Quill::FarlaneBase::CrewMember;
using Quill::FarlaneBase::GameWorld;
using Quill::FarlaneBase::GenerationRequest;
using Quill::FarlaneBase::PresentedCrewMember;

constexpr int SaveSlot = 4;

std::string stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

class CrewFiguresInGameTest : public OrvantaTest::RunningGame {
protected:
  void SetUp() override {
    RunningGame::SetUp();
    // What the figures should wear, drawn independently of the game's own kit.
    catalogue.fillTable();
    catalogue.buildPrefabPaths();
    for (int palette : {0, 1}) {
      VSmartPtr<VisBitmap_cl> bitmap(
          VisBitmap_cl::LoadBitmapFromFile(CharacterEntityConstructionKit::HairPalettes[palette]));
      ASSERT_TRUE(bitmap);
      std::vector<std::uint32_t> row;
      for (int x = 0; x < bitmap->GetWidth(); ++x) row.push_back(*bitmap->GetDataPtr(x, 0));
      catalogue.setHairPalette(palette, std::move(row));
    }
  }
  void TearDown() override {
    RunningGame::TearDown();
  }

  void start(GameMode::Enum mode) {
    GameManager& manager = running(mode, SaveSlot);
    world = &dynamic_cast<GameWorldSession*>(manager.getWorld())->world();
    ship = dynamic_cast<Quill::Farlane::PlayerShip*>(manager.getPresentation().playerShip.get());
    crew = dynamic_cast<CrewPresentation*>(manager.getPresentation().crewFigures.get());
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(crew, nullptr);
    ASSERT_NE(crew->manager(), nullptr);
  }
  // A job-market applicant of the world's own generator, hired.
  int hire(std::uint32_t seed) {
    GenerationRequest request;
    request.mSeed = seed;
    request.mLevel = 2;
    request.mLowestLevel = 1;
    request.mHighestLevel = 3;
    request.mRequestFlag = 1;
    CharacterProfile profile;
    world->generationTarget().profileSource->generateProfile(request, profile, &world->mActivityCatalogue,
                                                             &world->mTaskCatalogue);
    auto* hired = world->mPlayer.employCrewMember(profile);
    for (int slot = 0; hired && slot < CrewCharacterManager::SlotCount; ++slot)
      if (world->mPlayer.getCrewMember(slot) == hired) return slot;
    return -1;
  }
  // Under way to the Cataport the crew walks the ship; docked again, it stands on the station's plan.
  void startFlight() {
    const auto call = [&](const char* method, std::vector<VScaleformValue> args) {
      mMovie->ExternalCall(method, args.empty() ? nullptr : args.data(), static_cast<unsigned>(args.size()));
      frames(1);
    };
    call("solarMapNavigation_pressed", {VScaleformValue(2)});
    call("solarMapPlanetLabel_pressed", {VScaleformValue(0)});
    call("flightPlanStartFlightButtonPressed", {});
    ASSERT_NE(world->mPlayerShip.getMovementState(), 0) << "the ship left its orbit";
    GameManager::GlobalManager().setTimeSpeed(1, false);
  }
  // Frames until every figure asked for has arrived or been given up.
  void untilBuilt() {
    framesUntil([&] { return crew->kit().slotsInUse() + crew->manager()->pendingIds().size() == 0; });
    ASSERT_EQ(crew->kit().slotsInUse(), 0);
    ASSERT_TRUE(crew->manager()->pendingIds().empty());
  }
  PresentedCrewMember* member(int slot) const {
    return dynamic_cast<PresentedCrewMember*>(world->mPlayer.getCrewMember(slot));
  }
  std::vector<int> employedSlots() const {
    std::vector<int> slots;
    for (int slot = 0; slot < CrewCharacterManager::SlotCount; ++slot)
      if (member(slot) && member(slot)->presentedEmployed()) slots.push_back(slot);
    return slots;
  }
  // The figures standing now, by crew slot.
  std::vector<std::pair<int, CharacterComponent*>> figures() const {
    std::vector<std::pair<int, CharacterComponent*>> found;
    for (int slot = 0; slot < CrewCharacterManager::SlotCount; ++slot)
      if (CharacterComponent* figure = crew->manager()->figure(slot)) found.emplace_back(slot, figure);
    return found;
  }
  // The ship's light on the figure is the grids' light at its place now.
  ::testing::AssertionResult litWhereItStands(const CharacterComponent& figure) const {
    const hkvVec3 p = figure.litObject()->GetLocalPosition();
    const std::uint32_t diffuse = ship->lightGridA().sample(p.x, p.z), lightmap = ship->lightGridB().sample(p.x, p.z);
    if (figure.shipDiffuse() == diffuse && figure.shipLightmap() == lightmap) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "lit " << std::hex << figure.shipDiffuse() << "/" << figure.shipLightmap()
                                         << ", the place's light " << diffuse << "/" << lightmap << std::dec;
  }
  VisBaseEntity_cl* bodyOf(int slot) const {
    CharacterComponent* figure = crew->manager()->figure(slot);
    return figure ? static_cast<VisBaseEntity_cl*>(figure->GetOwner()) : nullptr;
  }

  // The slot's figure: on the ship model, each part the catalogue draws for the member's identity
  // (and no other), the part textures, and the hair tinted in the drawn colour.
  void expectDressed(int slot) {
    SCOPED_TRACE("crew slot " + std::to_string(slot));
    VisBaseEntity_cl* body = bodyOf(slot);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetParent(), ship->shipModel());
    const AppearanceChoice look = catalogue.pickAppearance(
        CharacterEntityConstructionKit::appearanceOf(member(slot)->presentedIdentity()),
        world->mPlayer.getUniformColour());
    ASSERT_NE(look.mCategory, -1);

    EXPECT_EQ(body->GetObjectKey(), stem(look.mParts[AppearancePart::Body].mShipPrefab));
    EXPECT_EQ(textureOf(body), textOf(look.mParts[AppearancePart::Body].mTexture)) << "the uniform";
    std::vector<std::string> expectedParts, foundParts;
    for (int part : {AppearancePart::Head, AppearancePart::Headgear, AppearancePart::Eyegear})
      if (!look.mParts[static_cast<std::size_t>(part)].none())
        expectedParts.push_back(stem(look.mParts[static_cast<std::size_t>(part)].mShipPrefab));
    forEachPart(body, [&](VisBaseEntity_cl* part) {
      foundParts.push_back(part->GetObjectKey());
      for (int k : {AppearancePart::Head, AppearancePart::Headgear, AppearancePart::Eyegear}) {
        const AppearanceVariant& variant = look.mParts[static_cast<std::size_t>(k)];
        if (variant.none() || stem(variant.mShipPrefab) != part->GetObjectKey()) continue;
        EXPECT_EQ(textureOf(part), textOf(variant.mTexture)) << part->GetObjectKey();
        if (variant.mTinted) { EXPECT_EQ(hairColourOf(part), variant.mColour) << part->GetObjectKey(); }
      }
    });
    EXPECT_EQ(foundParts, expectedParts);
  }

  // The parts hung on the figure's bones (not its props), head first.
  template <class F>
  static void forEachPart(VisObject3D_cl* object, F&& visit) {
    for (int c = 0; c < object->GetNumChildren(); ++c) {
      VisObject3D_cl* child = object->GetChild(c);
      if (dynamic_cast<VSkeletalBoneProxyObject*>(child)) {
        for (int p = 0; p < child->GetNumChildren(); ++p) {
          auto* part = dynamic_cast<VisBaseEntity_cl*>(child->GetChild(p));
          if (!part) continue;
          visit(part);
          forEachPart(part, visit);
        }
      }
    }
  }
  static std::string textOf(const char* text) { return text ? text : ""; }
  static std::string textureOf(VisBaseEntity_cl* entity) {
    VisSurfaceTextureSet_cl* set = entity->GetCustomTextureSet();
    VTextureObject* texture = set ? set->GetTexture(0, 0) : nullptr;
    return texture ? texture->GetFilename() : "";
  }
  // The tint of the part's first surface, packed as the palettes pack it (alpha dropped).
  static std::uint32_t hairColourOf(VisBaseEntity_cl* entity) {
    VisShaderSet_cl* set = entity->GetActiveShaderSet();
    for (int i = 0; set && i < set->GetDrawCallCount(); ++i) {
      const VisShaderSet_cl::DrawCall& call = set->GetDrawCall(i);
      std::array<float, 4> v{};
      if (call.surfaceIndex != 0 || !call.pass ||
          !call.pass->GetPixelConstantByName(CharacterEntityConstructionKit::HairColourParameter, v))
        continue;
      const auto byte = [](float f) { return static_cast<std::uint32_t>(f * 255.0f + 0.5f); };
      return 0xFF000000u | byte(v[0]) << 16 | byte(v[1]) << 8 | byte(v[2]);
    }
    return 0;
  }

  AppearanceCatalogue catalogue;
  GameWorld* world = nullptr;
  Quill::Farlane::PlayerShip* ship = nullptr;
  CrewPresentation* crew = nullptr;
};

TEST_F(CrewFiguresInGameTest, MembersHiredAfterTheShipWasCustomisedWearTheChosenUniform) {
  start(GameMode::NewCampaignGame);
  const VScaleformValue customised[] = {VScaleformValue("Swift"), VScaleformValue(1u), VScaleformValue(2u),
                                        VScaleformValue(3u), VScaleformValue(4)};
  mMovie->ExternalCall("CustomizedShip", customised, 5);
  ASSERT_EQ(world->mPlayer.getUniformColour(), 4);
  const int slot = hire(404);
  ASSERT_GE(slot, 0);
  untilBuilt();
  expectDressed(slot);
}

TEST_F(CrewFiguresInGameTest, HiredMembersStandDressedInTheShipUntilFiredOrTheirBodyIsDismissed) {
  start(GameMode::NewCampaignGame);
  // Nobody comes with the start ship: the crew is whoever the player hires.
  EXPECT_TRUE(employedSlots().empty());

  const std::vector<int> slots{hire(101), hire(202), hire(303)};
  ASSERT_EQ(slots, (std::vector<int>{0, 1, 2}));
  untilBuilt();
  for (int slot : slots) expectDressed(slot);

  frames(30);
  const int controls = Vision::Animation.GetLiveControlCount();
  ASSERT_GT(controls, 0) << "the figures play their animations";
  VisBaseEntity_cl* fired = bodyOf(0);
  world->mPlayer.fireCrewMemberInSlot(0);
  EXPECT_EQ(crew->manager()->figure(0), nullptr);
  EXPECT_FALSE(Vision::Game.Contains(fired));
  EXPECT_LT(Vision::Animation.GetLiveControlCount(), controls) << "the fired figure's controls went with it";

  // A dead member keeps its slot, and its figure lies there, until the body is dismissed.
  VisBaseEntity_cl* dead = bodyOf(1);
  dynamic_cast<CrewMember*>(world->mPlayer.getCrewMember(1))->die();
  frames(1);
  EXPECT_NE(crew->manager()->figure(1), nullptr);
  EXPECT_TRUE(Vision::Game.Contains(dead));
  world->mPlayer.fireCrewMemberInSlot(1);
  EXPECT_EQ(crew->manager()->figure(1), nullptr);
  EXPECT_FALSE(Vision::Game.Contains(dead));

  expectDressed(2);
  // The game's end unloads the scene: no figure's control is left playing.
  GameManager::DestroyGameManager();
  Vision::Game.RemoveAllObjects();
  EXPECT_EQ(Vision::Animation.GetLiveControlCount(), 0);
}

TEST_F(CrewFiguresInGameTest, EachFigureTakesTheShipsLightWhereItStandsAsRoomsComeAndAreLit) {
  start(GameMode::NewCampaignGame);
  for (std::uint32_t seed : {101u, 202u, 303u}) ASSERT_GE(hire(seed), 0);
  untilBuilt();
  frames(2);
  // Rooms wherever they fit: the grids change under figures that stand still.
  using Quill::FarlaneBase::TempRooms;
  const Quill::FarlaneBase::RoomType& bay = *world->mShipCatalogue.getCurrentRoomType(TempRooms::PassengerBay);
  Quill::FarlaneBase::ShipInterior& interior = world->mPlayerShip.interior();
  for (int row = 0; row < interior.rows(); ++row)
    for (int column = 0; column < interior.columns(); ++column)
      if (interior.canPlaceRoom(column, bay.mPlacementFlag, row, bay.mWidth, nullptr))
        interior.addRoom(column, row, bay, true);
  std::vector<Quill::FarlaneBase::Room*> rooms;
  for (const auto& room : interior.rooms()) rooms.push_back(room.get());

  // The colours the figure's shaders draw with: its light blended with its highlight, as the
  // figure's own update found them. The ship writes the light later in the frame, so while a
  // selected room pulses the shaders show the light of the frame before.
  struct Look {
    std::uint32_t diffuse, lightmap;
    float v;
  };
  const auto drawsWith = [](const CharacterComponent& figure, const Look& look) {
    const std::uint32_t colours[2] = {CharacterComponent::blendColour(look.diffuse, CharacterComponent::HighlightDiff, look.v),
                                      CharacterComponent::blendColour(look.lightmap, CharacterComponent::HighlightLightmap, look.v)};
    for (const CharacterComponent::CopiedPass& copied : figure.copiedPasses())
      for (int k = 0; k < 2; ++k) {
        const int index = k == 0 ? copied.diffIndex : copied.lightmapIndex;
        if (index < 0) continue;
        const std::array<float, 4> rgba = copied.pass->GetPixelConstant(index);
        const std::uint32_t c = colours[k];
        const std::uint32_t bytes[4] = {(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu, c >> 24};
        for (int b = 0; b < 4; ++b)
          if (std::lround(rgba[b] * 255.0f) != static_cast<long>(bytes[b])) return false;
      }
    return true;
  };
  std::map<const CharacterComponent*, Look> before;
  std::set<std::uint32_t> lights;
  bool highlighted = false;
  for (int frame = 0; frame < 30 * static_cast<int>(rooms.size()); ++frame) {
    if (frame % 30 == 29) ship->markRoomSelected(rooms[static_cast<std::size_t>(frame / 30)]);
    if (frame == 40) dynamic_cast<CharacterComponent*>(ship->characters().front())->highlight();
    // Each room's prefab arrives the frame after it was asked for, as in a fixed-step run of the
    // launcher: a busy machine must not leave the rooms unlit for the whole loop.
    frameAndWait();
    for (ShipLitFigure* lit : ship->characters()) {
      auto* figure = dynamic_cast<CharacterComponent*>(lit);
      if (!figure || !figure->litObject()) continue;
      ASSERT_TRUE(litWhereItStands(*figure)) << "frame " << frame;
      ASSERT_FALSE(figure->copiedPasses().empty());
      // Light and highlight change under the figure: its shaders follow both.
      const Look now{figure->shipDiffuse(), figure->shipLightmap(), figure->highlightValue().getValue()};
      const auto last = before.find(figure);
      EXPECT_TRUE(drawsWith(*figure, now) || (last != before.end() && drawsWith(*figure, last->second)))
          << "frame " << frame;
      before[figure] = now;
      lights.insert(now.diffuse);
      highlighted = highlighted || now.v > 0.0f;
    }
  }
  EXPECT_GT(lights.size(), 1u) << "the light never changed under a figure";
  EXPECT_TRUE(highlighted);
}

// The ship samples a figure's light again only when the figure's body was placed anew or the
// ship's light changed. In flight with no room selected the light stands still for long stretches
// while the figures walk from room to room: each must take the light of the place it reached.
TEST_F(CrewFiguresInGameTest, AFigureWalkingThroughStillLightTakesTheLightOfEachPlace) {
  start(GameMode::NewCampaignGame);
  for (std::uint32_t seed : {101u, 202u, 303u}) ASSERT_GE(hire(seed), 0);
  untilBuilt();
  ASSERT_NO_FATAL_FAILURE(startFlight());
  std::set<const ShipLitFigure*> litBefore;
  std::map<const ShipLitFigure*, hkvVec3> placeBefore;
  std::set<std::uint32_t> lights;
  int movedChecks = 0;
  for (int frame = 0; frame < 1500; ++frame) {
    frameAndWait();
    std::set<const ShipLitFigure*> shown;
    std::map<const ShipLitFigure*, hkvVec3> place;
    for (ShipLitFigure* lit : ship->characters()) {
      shown.insert(lit);
      const auto* figure = dynamic_cast<const CharacterComponent*>(lit);
      if (!figure || !figure->litObject()) continue;
      const hkvVec3 p = figure->litObject()->GetLocalPosition();
      place[lit] = p;
      if (!litBefore.count(lit)) continue;  // made in this frame: lit from the next
      ASSERT_TRUE(litWhereItStands(*figure)) << "frame " << frame;
      const auto last = placeBefore.find(lit);
      if (last != placeBefore.end() && (last->second.x != p.x || last->second.z != p.z)) ++movedChecks;
      lights.insert(figure->shipDiffuse());
    }
    litBefore = std::move(shown);
    placeBefore = std::move(place);
  }
  EXPECT_GT(movedChecks, 100) << "the figures should walk";
  EXPECT_GT(lights.size(), 1u) << "the light never changed under a walking figure";
}

// What the figures keep between frames (whether their bubble's quad is still in the scene, which
// contexts the off-screen pass visits) against the scene itself, every frame of a game whose
// figures come and go.
TEST_F(CrewFiguresInGameTest, WhatTheFiguresKeepOfTheSceneIsTheScenesOwnAnswerEveryFrame) {
  start(GameMode::NewCampaignGame);
  for (std::uint32_t seed : {101u, 202u, 303u}) ASSERT_GE(hire(seed), 0);
  untilBuilt();
  // The quad a bubble draws, as the scene holds it now.
  const auto quadInScene = [](const BubbleComponent& bubble) -> VisMeshBufferObject_cl* {
    for (VisObject3D_cl* object : Vision::Game.GetObjectsInOrder()) {
      if (!object->IsOfType(VisMeshBufferObject_cl::GetClassTypeId())) continue;
      auto* quad = static_cast<VisMeshBufferObject_cl*>(object);
      if (quad->GetMeshBufferCount() > 0 && quad->GetMeshBuffer(0) == bubble.meshBuffer()) return quad;
    }
    return nullptr;
  };
  // Days pass quickly: the figures walk and use their activities while the bubbles come and go.
  GameManager::GlobalManager().setTimeSpeed(1, false);
  int bubbles = 0, photosPending = 0, waiting = 0;
  // Each bubble's pause and show time after the frame before.
  std::map<const BubbleComponent*, std::pair<float, float>> before;
  for (int frame = 0; frame < 3000; ++frame) {
    // Figures leave (their trees deleted) and come (a new photo taken for each) along the way.
    if (frame == 1000) world->mPlayer.fireCrewMemberInSlot(0);
    if (frame == 1500) {
      ASSERT_GE(hire(404), 0);
    }
    frameAndWait();
    std::map<const BubbleComponent*, std::pair<float, float>> now;
    for (const auto& [slot, figure] : figures()) {
      VisBaseEntity_cl* head = figure->shipHead();
      if (auto* bubble = head ? static_cast<BubbleComponent*>(head->GetComponentOfType(BubbleComponent::GetClassTypeId()))
                              : nullptr) {
        ASSERT_EQ(bubble->quad(), quadInScene(*bubble)) << "slot " << slot << ", frame " << frame;
        ++bubbles;
        // A pause that goes on is counted down as the bubble's own update counts it, waiting or not.
        const auto last = before.find(bubble);
        const float dt = static_cast<float>(Step);
        if (bubble->quad() && last != before.end() && last->second.second <= 0.0f && last->second.first - dt >= 0.0f) {
          ASSERT_EQ(bubble->pauseLeft(), last->second.first - dt) << "slot " << slot << ", frame " << frame;
          ASSERT_LE(bubble->showTimeLeft(), 0.0f) << "slot " << slot << ", frame " << frame;
        }
        waiting += bubble->waitsOutPause() ? 1 : 0;
        now[bubble] = {bubble->pauseLeft(), bubble->showTimeLeft()};
      }
    }
    before = std::move(now);
    // Only a picture still to be taken needs the pass: a taken one keeps its picture without it.
    for (VisRenderContext_cl* context : VisRenderer_cl::GetRenderContexts()) {
      auto* loop = dynamic_cast<UIEntityRenderLoop*>(context->GetRenderLoop());
      ASSERT_TRUE(!loop || loop->isActive()) << "frame " << frame;
    }
    photosPending += crew->kit().slotsInUse();
  }
  EXPECT_GT(bubbles, 0);
  EXPECT_GT(waiting, bubbles / 2) << "bubbles mostly wait out a pause";
  EXPECT_GT(photosPending, 0) << "the new member's photo was never under way";
}

// A preview draws every frame it is active: its target then holds the preview entity's tree as a
// fresh walk finds it (each entity with a model and draw calls, children before their parent, the
// last found drawn first), after one clear for each frame, while figures leave and come.
TEST_F(CrewFiguresInGameTest, EveryPreviewsPictureIsItsTreeDrawnAfreshEveryFrame) {
  start(GameMode::NewCampaignGame);
  for (std::uint32_t seed : {101u, 202u, 303u}) ASSERT_GE(hire(seed), 0);
  untilBuilt();
  using Drawn = std::vector<const VisBaseEntity_cl*>;
  const std::function<void(VisObject3D_cl*, Drawn&)> walk = [&walk](VisObject3D_cl* object, Drawn& found) {
    for (int i = 0; i < object->GetNumChildren(); ++i) walk(object->GetChild(i), found);
    if (!object->IsOfType(VisBaseEntity_cl::GetClassTypeId())) return;
    auto* entity = static_cast<VisBaseEntity_cl*>(object);
    VisShaderSet_cl* set = entity->GetMesh() ? entity->GetShaderSetIfPresent() : nullptr;
    if (set && set->GetDrawCallCount() > 0) found.push_back(entity);
  };
  int pictures = 0;
  for (int frame = 0; frame < 1500; ++frame) {
    if (frame == 300) world->mPlayer.fireCrewMemberInSlot(0);
    if (frame == 600) {
      ASSERT_GE(hire(404), 0);
    }
    frameAndWait();
    for (VisRenderContext_cl* context : VisRenderer_cl::GetRenderContexts()) {
      auto* loop = dynamic_cast<UIEntityRenderLoop*>(context->GetRenderLoop());
      if (!loop || !loop->isActive()) continue;
      Drawn fresh;
      if (VisBaseEntity_cl* entity = loop->component()->GetPreviewEntity()) walk(entity, fresh);
      std::reverse(fresh.begin(), fresh.end());
      const VisRenderableTexture_cl* target = context->GetRenderTarget(0);
      ASSERT_EQ(target->GetDrawnEntities(), fresh) << "frame " << frame;
      ASSERT_EQ(target->GetClearCount(), target->GetRenderCount()) << "frame " << frame;
      if (!fresh.empty()) ++pictures;
    }
  }
  EXPECT_GT(pictures, 3000) << "three portraits or more drawing through most frames";
}

TEST_F(CrewFiguresInGameTest, AFigureFacesTheWayItTurnedInTheShip) {
  start(GameMode::NewCampaignGame);
  for (std::uint32_t seed : {101u, 202u}) ASSERT_GE(hire(seed), 0);
  untilBuilt();
  std::set<float> yaws;
  for (int frame = 0; frame < 120; ++frame) {
    // Each figure is sent to face another way every 20 frames; it turns there over some frames.
    if (frame % 20 == 0)
      for (int slot : {0, 1}) {
        CharacterComponent* figure = crew->manager()->figure(slot);
        ASSERT_NE(figure, nullptr);
        figure->setYaw(figure->currentYaw(), static_cast<float>(frame * 7 + slot * 90 - 170));
      }
    frames(1);
    for (int slot : {0, 1}) {
      const VisBaseEntity_cl* body = crew->manager()->figure(slot)->shipBody();
      ASSERT_NE(body, nullptr);
      ASSERT_NE(body->GetParent(), nullptr) << "a figure stands in the ship's model";
      // The body turns about its up axis only: its x axis, carried into the ship's frame.
      const float yaw = body->GetLocalOrientation().x * 3.14159265f / 180.0f;
      const hkvVec3 facing = body->GetParent()->GetRotationMatrix() * hkvVec3(std::cos(yaw), std::sin(yaw), 0.0f);
      const hkvVec3 direction = body->GetDirection();
      ASSERT_NEAR(direction.x, facing.x, 1e-5f) << "frame " << frame << ", slot " << slot;
      ASSERT_NEAR(direction.y, facing.y, 1e-5f) << "frame " << frame << ", slot " << slot;
      ASSERT_NEAR(direction.z, facing.z, 1e-5f) << "frame " << frame << ", slot " << slot;
      yaws.insert(body->GetLocalOrientation().x);
    }
  }
  EXPECT_GT(yaws.size(), 10u) << "the figures never turned";
}

// A figure with nothing to do leaves the frame's tick until something gives it work again. Then
// the tick must have been idle indeed: an update of a parked figure, as the tick would have
// given it, changes nothing of it, while figures walk, sit, are highlighted, lit anew by rooms
// added and selected around them, fired and hired.
TEST_F(CrewFiguresInGameTest, AParkedFigureHasNothingToDoUntilSomethingWakesIt) {
  start(GameMode::NewCampaignGame);
  for (std::uint32_t seed : {101u, 202u, 303u}) ASSERT_GE(hire(seed), 0);
  untilBuilt();
  using Quill::FarlaneBase::TempRooms;
  const Quill::FarlaneBase::RoomType& bay = *world->mShipCatalogue.getCurrentRoomType(TempRooms::PassengerBay);
  Quill::FarlaneBase::ShipInterior& interior = world->mPlayerShip.interior();
  std::vector<std::pair<int, int>> free;
  for (int row = 0; row < interior.rows(); ++row)
    for (int column = 0; column < interior.columns(); ++column)
      if (interior.canPlaceRoom(column, bay.mPlacementFlag, row, bay.mWidth, nullptr)) free.emplace_back(column, row);
  ASSERT_FALSE(free.empty());

  struct Look {
    float currentYaw, targetYaw, highlight;
    std::int32_t state;
    const VisObject3D_cl* follows;
    std::vector<std::array<float, 4>> constants;
    bool operator==(const Look&) const = default;
  };
  const auto look = [](const CharacterComponent& figure) {
    Look l{figure.currentYaw(), figure.targetYaw(), figure.highlightValue().getValue(), figure.movementState(),
           figure.followObject(), {}};
    for (const CharacterComponent::CopiedPass& copied : figure.copiedPasses())
      for (int index : {copied.diffIndex, copied.lightmapIndex})
        if (index >= 0) l.constants.push_back(copied.pass->GetPixelConstant(index));
    return l;
  };
  ASSERT_NO_FATAL_FAILURE(startFlight());
  int parked = 0, ticked = 0, woken = 0, lightChecked = 0;
  std::map<const CharacterComponent*, bool> wasParked;
  std::set<const ShipLitFigure*> litBefore;
  for (int frame = 0; frame < 2400; ++frame) {
    if (frame % 150 == 20 && !free.empty()) {
      const auto [column, row] = free.back();
      free.pop_back();
      if (interior.canPlaceRoom(column, bay.mPlacementFlag, row, bay.mWidth, nullptr))
        interior.addRoom(column, row, bay, true);
    }
    // Each room in turn pulses as the selected one, those the figures stand in among them.
    if (frame % 300 == 0) ship->markRoomSelected(interior.rooms()[frame / 300 % interior.rooms().size()].get());
    if (frame % 200 == 100) ship->highlightCharacter(frame / 200 % 3);
    if (frame == 1200) world->mPlayer.fireCrewMemberInSlot(1);
    if (frame == 1500) {
      ASSERT_GE(hire(404), 0);
    }
    frameAndWait();
    // The ship reads a figure's place only when it was told of a move: every figure's light is
    // still the light at its place (a figure made in this frame is lit from the next).
    std::set<const ShipLitFigure*> shown;
    for (ShipLitFigure* lit : ship->characters()) {
      shown.insert(lit);
      const auto* figure = dynamic_cast<const CharacterComponent*>(lit);
      if (!figure || !figure->litObject() || !litBefore.count(lit)) continue;
      ASSERT_TRUE(litWhereItStands(*figure)) << "frame " << frame;
      ++lightChecked;
    }
    litBefore = std::move(shown);
    for (const auto& [slot, figure] : figures()) {
      if (!figure->tickParked()) {
        ++ticked;
        woken += wasParked[figure] ? 1 : 0;
        wasParked[figure] = false;
        continue;
      }
      ++parked;
      wasParked[figure] = true;
      const Look before = look(*figure);
      figure->update(1.0f / 60.0f);
      ASSERT_TRUE(look(*figure) == before) << "slot " << slot << ", frame " << frame;
    }
  }
  EXPECT_GT(parked, ticked) << "most figures stand idle most frames";
  EXPECT_GT(lightChecked, 2000);
  EXPECT_GT(woken, 10) << "figures were seldom given work again";
}

// A walker that stands leaves the frame signal until it is given a route again. Then its update
// must have had nothing to do indeed: an update given to a parked walker, as the signal would
// have given it, changes nothing of its path and raises none of its signals, while the crew walk
// in flight, are fired and hired, passengers board, a robot cleans and the game is saved and loaded.
TEST_F(CrewFiguresInGameTest, AParkedWalkerStandsUntilItIsGivenARoute) {
  using Quill::FarlaneBase::MovementHelper;
  using Quill::FarlaneBase::MovementPath;
  using Quill::FarlaneBase::RoomRobot;
  using Quill::FarlaneBase::TempRooms;
  start(GameMode::NewCampaignGame);
  for (std::uint32_t seed : {101u, 202u, 303u}) ASSERT_GE(hire(seed), 0);
  untilBuilt();
  // Seats for passengers and a cleaning robot, wherever they fit.
  Quill::FarlaneBase::ShipInterior& interior = world->mPlayerShip.interior();
  for (int kind : {TempRooms::PassengerBay, TempRooms::PassengerBay, TempRooms::RobobayClean}) {
    const Quill::FarlaneBase::RoomType& type = *world->mShipCatalogue.getCurrentRoomType(kind);
    bool placed = false;
    for (int row = 0; row < interior.rows() && !placed; ++row)
      for (int column = 0; column < interior.columns() && !placed; ++column)
        placed = interior.canPlaceRoom(column, type.mPlacementFlag, row, type.mWidth, nullptr) &&
                 interior.addRoom(column, row, type, true);
    ASSERT_TRUE(placed) << "room kind " << kind;
  }
  ASSERT_TRUE(world->mPlayer.addPassengers(3, 11));
  ASSERT_NO_FATAL_FAILURE(startFlight());

  // Each walker with what walks it: 0 a crew member, 1 a passenger, 2 a robot.
  const auto walkers = [&] {
    std::vector<std::pair<MovementHelper*, int>> list;
    for (int slot = 0; slot < CrewCharacterManager::SlotCount; ++slot)
      if (auto* member = dynamic_cast<CrewMember*>(world->mPlayer.getCrewMember(slot)))
        list.emplace_back(&member->movement(), 0);
    for (const auto& passenger : world->mPlayer.getPassengers()) list.emplace_back(&passenger->movement(), 1);
    for (const auto& room : world->mPlayerShip.interior().rooms())
      if (auto* robot = dynamic_cast<RoomRobot*>(room->robot())) list.emplace_back(&robot->walker(), 2);
    return list;
  };
  struct Raised {
    int count = 0;
    void onPath(MovementPath&) { ++count; }
  } raised;
  Quill::QuillBase::Callback<void (*)(MovementPath&)> heard;
  heard.bind<&Raised::onPath>(&raised);
  const auto same = [](const MovementPath& a, const MovementPath& b) {
    const auto node = [](const Quill::FarlaneBase::PathNode& n) {
      return std::tuple(n.mColumn, n.mRow, n.mOffset[0], n.mOffset[1], n.mMode);
    };
    return std::equal(a.mNodes.begin(), a.mNodes.end(), b.mNodes.begin(), b.mNodes.end(),
                      [&](const auto& x, const auto& y) { return node(x) == node(y); }) &&
           std::tuple(a.mCurrentNode, a.mProgress, a.mRate, a.mSegmentLength, a.mWalkingSpeed, a.mLiftSpeed) ==
               std::tuple(b.mCurrentNode, b.mProgress, b.mRate, b.mSegmentLength, b.mWalkingSpeed, b.mLiftSpeed) &&
           std::equal(a.mPosition, a.mPosition + 3, b.mPosition) && std::equal(a.mDirection, a.mDirection + 3, b.mDirection);
  };
  int parked = 0, updated = 0;
  int woken[3] = {0, 0, 0};
  std::set<const MovementHelper*> wasParked;
  for (int frame = 0; frame < 3000; ++frame) {
    if (frame == 600) world->mPlayer.fireCrewMemberInSlot(1);
    if (frame == 900) {
      ASSERT_GE(hire(404), 0);
    }
    // Dirt for the robot to clean, in the rooms the crew does not stand in as often.
    if (frame % 500 == 250)
      for (const auto& room : world->mPlayerShip.interior().rooms()) room->changeDirt(0.6f, true);
    if (frame == 1800) {
      GameManager::TryToSaveContinueFile();
      GameManager::DestroyGameManager();
      wasParked.clear();
      start(GameMode::LoadGame);
      GameManager::GlobalManager().setTimeSpeed(1, false);
    }
    frameAndWait();
    for (const auto& [walker, kind] : walkers()) {
      if (walker->mUpdateCallback.connectionCount() == 0) continue;  // an empty crew slot's
      if (!walker->updateParked()) {
        ++updated;
        woken[kind] += wasParked.erase(walker) != 0;
        continue;
      }
      ++parked;
      wasParked.insert(walker);
      const MovementPath before = walker->mPath;
      for (auto* signal : {&walker->mMovedSignal, &walker->mArrivedSignal, &walker->mNextSegmentSignal})
        heard.connect(*signal);
      raised.count = 0;
      walker->update(1.0f / 60.0f);
      heard.disconnectAll();
      ASSERT_TRUE(same(walker->mPath, before)) << "frame " << frame;
      ASSERT_EQ(raised.count, 0) << "frame " << frame;
      ASSERT_TRUE(walker->updateParked());
    }
  }

  EXPECT_GT(parked, 2 * updated) << "most walkers stand most frames";
  EXPECT_GT(woken[0], 10) << "the crew were seldom given a route again";
  EXPECT_GT(woken[1], 0) << "no passenger walked again";
  EXPECT_GT(woken[2], 0) << "the robot never went out again";
}

// The figures go with their game: none is left to hear the crew's signals, which outlive every
// game, and answer a member of the next game that took a freed member's place.
TEST_F(CrewFiguresInGameTest, NoFigureOfAGameHearsTheCrewsSignalsAfterIt) {
  using Quill::FarlaneBase::NeedSystem;
  const std::size_t activity = NeedSystem::ActivityChangedSignal.size();
  const std::size_t state = CrewMember::CrewStateChangedSignal.size();
  start(GameMode::NewCampaignGame);
  for (std::uint32_t seed : {101u, 202u, 303u}) ASSERT_GE(hire(seed), 0);
  untilBuilt();
  world->mPlayer.fireCrewMemberInSlot(1);
  ASSERT_GE(hire(404), 0);
  untilBuilt();
  ASSERT_GT(NeedSystem::ActivityChangedSignal.size(), activity);
  GameManager::DestroyGameManager();
  EXPECT_EQ(NeedSystem::ActivityChangedSignal.size(), activity);
  EXPECT_EQ(CrewMember::CrewStateChangedSignal.size(), state);
}

TEST_F(CrewFiguresInGameTest, ALoadedGamesCrewGetsItsFiguresWhenTheGameStarts) {
  start(GameMode::NewCampaignGame);
  ASSERT_EQ(hire(404), 0);
  ASSERT_EQ(hire(505), 1);
  GameManager::TryToSaveContinueFile();
  ASSERT_TRUE(std::filesystem::exists(slotFile(SaveSlot)));
  GameManager::DestroyGameManager();

  start(GameMode::LoadGame);
  ASSERT_EQ(employedSlots(), (std::vector<int>{0, 1}));
  untilBuilt();
  for (int slot : employedSlots()) expectDressed(slot);
}

}  // namespace
