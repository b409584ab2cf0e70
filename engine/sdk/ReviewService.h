#pragma once
// The store's in-app review service as the game sees it: request a review flow (which yields a
// ticket or an error), then launch it with the ticket (which completes or reports an error).
// Whether a dialog really appears is the service's business.
//
// LocalReviewService stands in for it here: the launch shows a small rating dialog over the game
// (five stars, "Not now" and "Submit") and completes when the player leaves it; the request and
// the launch can be set to fail. Every call and the player's answer go to a JSON-lines file in the
// data folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace Engine {
class GameObject;
namespace UI {
class Text;
class Button;
} // namespace UI
} // namespace Engine

namespace Engine::Sdk {

struct ReviewTicket {
    uint64_t id = 0;
};

class IReviewService {
public:
    virtual ~IReviewService() = default;
    // `done` gets a ticket, or nothing and the error text.
    virtual void RequestReviewFlow(std::function<void(std::optional<ReviewTicket>, std::string)> done) = 0;
    // `done` gets whether the flow worked, and the error text when it did not.
    virtual void LaunchReviewFlow(const ReviewTicket& ticket,
                                  std::function<void(bool, std::string)> done) = 0;
};

struct LocalReviewSettings {
    float requestDelay = 0.3f; // real seconds until the ticket arrives
    bool failRequest = false;
    bool failLaunch = false;
    std::string appName = "Disc Rail";
    std::string logFileName = "review.jsonl";
};

class LocalReviewService final : public IReviewService, public Subsystem {
public:
    explicit LocalReviewService(World& world);
    ~LocalReviewService() override;

    void Configure(const LocalReviewSettings& settings) { _settings = settings; }
    void SetLogFile(const std::filesystem::path& path) { _logFile = path; }
    const std::filesystem::path& logFile() const;

    void RequestReviewFlow(std::function<void(std::optional<ReviewTicket>, std::string)> done) override;
    void LaunchReviewFlow(const ReviewTicket& ticket, std::function<void(bool, std::string)> done) override;

    // The player's side of the dialog (its buttons call these).
    void SelectStars(int stars);
    void Submit();
    void NotNow();

    bool dialogVisible() const { return bool(_dialog); }
    GameObject* dialogObject() const { return _dialog.get(); }
    int selectedStars() const { return _stars; }
    int requests() const { return _requests; }
    int launches() const { return _launches; }

    void OnFrameStart() override;

private:
    void Write(const std::string& call, const std::function<void(class ReviewJsonLine&)>& fill);
    void BuildDialog();
    void Finish(const std::string& outcome);

    World& _world;
    LocalReviewSettings _settings;
    mutable std::filesystem::path _logFile;
    struct Pending {
        double dueAt;
        std::function<void(std::optional<ReviewTicket>, std::string)> done;
    };
    std::vector<Pending> _pending;
    std::function<void(bool, std::string)> _launchDone;
    Ref<GameObject> _dialog;
    Ref<UI::Button> _submit;
    Ref<UI::Text> _starTexts[5];
    int _stars = 0;
    uint64_t _nextTicket = 0;
    std::optional<uint64_t> _issued;
    int _requests = 0, _launches = 0;
};

} // namespace Engine::Sdk
