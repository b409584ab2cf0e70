// Counts upward in the preferences store, the key-value store and the save file of a data
// folder, one number at a time, and prints each number once all three hold it. The crash test
// kills it at random moments and checks what survives.
#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/persistence/SaveSystemJson.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: persist_writer <data folder>\n");
        return 2;
    }
    Engine::Log::SetConsole(false);
    const std::filesystem::path folder = argv[1];
    Engine::PrefsStore prefs(folder / "prefs.db");
    Engine::KeyValueStore store(folder / "prefs.db");
    Quillon::Lite::SaveSystemJson::Options options;
    options.folder = folder;
    options.useHash = false;
    Quillon::Lite::SaveSystemJson save(options);

    int n = std::max(prefs.GetInt("counter", 0), save.GetValue("counter", 0));
    for (;;) {
        ++n;
        prefs.SetInt("counter", n);
        store.Save("counter", n);
        // The stores write on their own threads; a number is finished once it is on disk.
        if (!prefs.Flush() || !store.Flush()) return 1;
        save.SetValue("counter", n, Quillon::Lite::SaveMode::Force);
        if (!save.Flush()) return 1;
        const std::string line = std::to_string(n) + "\n";
        if (::write(1, line.data(), line.size()) < 0) return 1;
    }
}
