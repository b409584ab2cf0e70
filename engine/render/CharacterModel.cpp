#include "engine/render/CharacterModel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/CharacterBuilder.h"

namespace Engine {

void CharacterModel::Awake() {
    if (_built) return;
    _built = true;
    // A figure written back into the file by an authoring tool comes back without its meshes:
    // it is replaced, not doubled.
    if (Transform* stale = transform().Find(partsName)) world().Destroy(&stale->gameObject());
    CharacterOptions o;
    o.name = partsName;
    o.height = std::isfinite(height) ? std::clamp(height, 0.1f, 50.0f) : 1.8f;
    o.detail = std::clamp(detail, 4, 48);
    o.body = Material::Create("Toon", "Character Body");
    o.body->SetMainColor(bodyColor);
    o.skin = Material::Create("Toon", "Character Skin");
    o.skin->SetMainColor(skinColor);
    CharacterParts p = BuildCharacter(gameObject().world(), o, &transform());
    _parts = p.root;
}

} // namespace Engine
