// discrail-author: the level authoring commands, run on scene files and written back.
//
//   discrail-author LEVEL.json default-setup generate-connectors create-path
//
// Commands run in the order given: setup-tile, add-nodes-and-trigger and default-setup act on
// every block (or only the one named with --block), generate-connectors and create-path on the
// level's path. ragdoll-update-all, ragdoll-update-rigidbodies, ragdoll-update-colliders,
// ragdoll-update-joints, ragdoll-change-masses:FACTOR and ragdoll-delete-all run the ragdoll
// setter's commands on every RagdollSetter in the file; gems-init-default lays out the gem trail
// points of every GemGenerator, gems-generate also puts a coin (its currencyPrefab) on each;
// enemy-get-references, enemy-update-references, enemy-setup-ragdoll, enemy-check and enemy-validate-shooters
// set up and check every enemy in it. The file is rewritten only when every command succeeded.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "engine/core/Log.h"
#include "game/path/LevelAuthoring.h"

int main(int argc, char** argv) {
    Korvel::PathCreator::AuthorOptions o;
    CLI::App app{"Disc Rail level authoring"};
    app.add_option("file", o.file, "level scene file (JSON)")->required();
    app.add_option(
           "commands", o.commands,
           "setup-tile | add-nodes-and-trigger | default-setup | generate-connectors | create-path | "
           "ragdoll-update-all | ragdoll-update-rigidbodies | ragdoll-update-colliders | "
           "ragdoll-update-joints | ragdoll-change-masses:FACTOR | ragdoll-delete-all | gems-init-default | "
           "gems-generate | "
           "enemy-get-references | enemy-update-references | enemy-setup-ragdoll | enemy-check | "
           "enemy-validate-shooters")
        ->required();
    app.add_option("--block", o.block, "run block commands on this block only (by object name)");
    app.add_option("--content-root", o.contentRoot, "content folder for prefab and asset paths");
    app.add_flag("--check", o.check, "write nothing; exit 1 when the file would change");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e); // --help
        std::fprintf(stderr, "discrail-author: %s\nRun discrail-author --help for the commands.\n", e.what());
        return 2;
    }
    Engine::Log::SetConsole(false);
    using Status = Korvel::PathCreator::AuthorResult::Status;
    auto r = Korvel::PathCreator::RunLevelAuthoring(o);
    for (auto& s : r.notSaved)
        std::fprintf(stderr, "discrail-author: %s: not saved (no scene field table): %s\n", o.file.c_str(),
                     s.c_str());
    switch (r.status) {
    case Status::Unchanged:
        std::printf("discrail-author: %s: unchanged\n", o.file.c_str());
        return 0;
    case Status::Written:
        std::printf("discrail-author: %s: written\n", o.file.c_str());
        return 0;
    case Status::WouldChange:
        std::printf("discrail-author: %s: would change\n", o.file.c_str());
        return 1;
    case Status::Error:
        break;
    }
    std::fprintf(stderr, "discrail-author: %s\n", r.message.c_str());
    return 2;
}
