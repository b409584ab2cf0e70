namespace Korvel {
// Keeps the game library non-empty while its subsystems land.
const char* GameVersion() { return "0.1.0"; }
} // namespace Korvel
