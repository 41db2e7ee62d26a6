#pragma once
// One unit kind at one grade, a record of the table "arms.json". Id is
// 1000 + grade (melee) or 2000 + grade (ranged); Type is an ArmType value.
// Records are owned by ConfigManager and shared read-only.
#include "economy/ConfigProperty.h"

#include <array>
#include <cstdint>
#include <string>

class ArmsConfig {
public:
    static constexpr const char* TypeName = "ArmsConfig";

    int32_t Id = 0;
    int32_t Type = 0;
    std::string Prefab; // model asset ("model" bundle)
    int32_t Hp = 0;
    int32_t Atk = 0;
    std::string AtkSound; // "audio" bundle
    std::string HitSound; // read, unused
    std::string DeathSound; // "audio" bundle
    std::string ShootSound; // read, unused
    std::string ShootHitSound; // read, unused
    std::string ProjectilePrefab; // "projectile" bundle, ranged units
    float MoveSpeed = 0;
    float ObsRadius = 0; // 0 or less means 0.3
    float AtkRange = 0;
    float UIHeight = 0;
    std::string Name;
    std::string Icon; // "uniticon" bundle
    std::string LockIcon; // "uniticon" bundle

    static const auto& Properties()
    {
        using namespace config_detail;
        using A = ArmsConfig;
        static const std::array<Property<A>, 18> props { IntProperty("Id", &A::Id), IntProperty("Type", &A::Type),
            TextProperty("Prefab", &A::Prefab), IntProperty("Hp", &A::Hp), IntProperty("Atk", &A::Atk),
            TextProperty("AtkSound", &A::AtkSound), TextProperty("HitSound", &A::HitSound),
            TextProperty("DeathSound", &A::DeathSound), TextProperty("ShootSound", &A::ShootSound),
            TextProperty("ShootHitSound", &A::ShootHitSound), TextProperty("ProjectilePrefab", &A::ProjectilePrefab),
            FloatProperty("MoveSpeed", &A::MoveSpeed), FloatProperty("ObsRadius", &A::ObsRadius),
            FloatProperty("AtkRange", &A::AtkRange), FloatProperty("UIHeight", &A::UIHeight),
            TextProperty("Name", &A::Name), TextProperty("Icon", &A::Icon), TextProperty("LockIcon", &A::LockIcon) };
        return props;
    }
};
