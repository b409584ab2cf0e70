/*
 * Runs one named set-up command over the enemies of a scene and answers with an empty string on
 * success or a message on failure. The shooter command works on EnemyShooter objects and is
 * handled first; the others share one search for EnemyCharacter objects. The check command gathers
 * the gaps of all characters into one report and does not stop at the first.
 */
#include "game/enemies/EnemyAuthoring.h"

#include "engine/character/RagdollSetter.h"
#include "engine/core/Scene.h"
#include "engine/slicer/SlicerBase.h"
#include "game/enemies/EnemyCharacter.h"
#include "game/enemies/EnemyShooter.h"

namespace Vantor {

using namespace Engine;

const char* const kEnemyCommandList = "enemy-get-references, enemy-update-references, enemy-setup-ragdoll, "
                                      "enemy-check, enemy-validate-shooters";

namespace {

// Lists what a character lacks, joined by commas: without colours and joints it gives
// "EnemyColors, a ragdoll (more than 8 joints)". The five components are the same ones
// EnemyCharacter::HasComponents tests, so change both together.
std::string MissingParts(const EnemyCharacter& c) {
    std::string missing;
    const GameObject& go = c.gameObject();
    auto need = [&](bool ok, const char* what) {
        if (!ok) missing += (missing.empty() ? "" : ", ") + std::string(what);
    };
    need(go.GetComponent<RagdollHolder>(), "RagdollHolder");
    need(go.GetComponent<IEnemyAnimation>(), "an enemy animation driver");
    need(go.GetComponent<RagdollSetter>(), "RagdollSetter");
    need(go.GetComponent<CharacterSlicerBase>(), "a character slicer");
    need(go.GetComponent<EnemyColors>(), "EnemyColors");
    need(c.HasRagdoll(), "a ragdoll (more than 8 joints)");
    return missing;
}

} // namespace

std::string RunEnemyCommand(Scene& scene, const std::string& command) {
    if (command == "validate-shooters") {
        auto shooters = scene.FindObjectsOfType<EnemyShooter>(true);
        if (shooters.empty()) return "no EnemyShooter in the file";
        for (EnemyShooter* s : shooters)
            s->OnValidate();
        return {};
    }
    // An empty search is an error for any command that gets this far, and it is reported before
    // the command name is looked at.
    auto characters = scene.FindObjectsOfType<EnemyCharacter>(true);
    if (characters.empty()) return "no EnemyCharacter in the file";
    if (command == "get-references") {
        for (auto* c : characters)
            c->GetThisReferences();
    } else if (command == "update-references") {
        for (auto* c : characters)
            c->UpdateReferences();
    } else if (command == "setup-ragdoll") {
        for (auto* c : characters)
            if (!c->HasRagdoll()) c->SetupRagdoll();
    } else if (command == "check") {
        std::string report;
        for (auto* c : characters) {
            std::string missing = MissingParts(*c);
            if (!missing.empty())
                report +=
                    (report.empty() ? "" : "; ") + ("'" + c->gameObject().name() + "' lacks " + missing);
        }
        if (!report.empty()) return "enemy-check: " + report;
    } else {
        // Commands arrive without the "enemy-" prefix, so it is put back for the message.
        return "unknown command 'enemy-" + command + "' (" + std::string(kEnemyCommandList) + ")";
    }
    return {};
}

} // namespace Vantor
