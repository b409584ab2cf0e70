/*
 * Exercises a broker that routes a published value to the handlers subscribed for its exact type.
 * Handlers append to a shared log, so comparing the log shows who ran and in what order. Tokens
 * returned by Subscribe identify a handler for removal, either by hand or through a scoped guard.
 * The second test changes the subscriptions from inside running handlers, including a nested
 * publish and a full clear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/MessageBroker.h"

using namespace Engine;

namespace {

struct Hit {
    int damage = 0;
};
struct Miss {};

TEST(MessageBroker, DeliversEachTypeToItsSubscribersInOrderUntilUnsubscribed) {
    MessageBroker broker;
    std::vector<std::string> log;
    auto first = broker.Subscribe<Hit>([&](const Hit& h) { log.push_back("a" + std::to_string(h.damage)); });
    auto second = broker.Subscribe<Hit>([&](const Hit& h) { log.push_back("b" + std::to_string(h.damage)); });
    broker.Subscribe<Miss>([&](const Miss&) { log.push_back("miss"); });
    broker.Publish(Hit{3});
    EXPECT_EQ(log, (std::vector<std::string>{"a3", "b3"})) << "exact type only, subscription order";

    log.clear();
    broker.Unsubscribe(first);
    broker.Unsubscribe(first); // twice does nothing
    // Zero serves as the token for no subscription, so removing it leaves the others alone.
    broker.Unsubscribe(0);
    broker.Publish(Hit{5});
    broker.Publish(Miss{});
    EXPECT_EQ(log, (std::vector<std::string>{"b5", "miss"}));
    EXPECT_EQ(broker.SubscriberCount<Hit>(), 1u);
    broker.Publish(3.5f); // a type nobody listens to
    broker.Unsubscribe(second);
    EXPECT_EQ(broker.SubscriberCount<Hit>(), 0u);

    {
        BrokerSubscription scoped(broker,
                                  broker.Subscribe<Hit>([&](const Hit&) { log.push_back("scoped"); }));
        // Moving hands over the duty to unsubscribe and leaves the source empty; otherwise both
        // guards would claim the same token at the end of the block.
        BrokerSubscription moved = std::move(scoped);
        EXPECT_FALSE(scoped);
        broker.Publish(Hit{});
    }
    broker.Publish(Hit{});
    EXPECT_EQ(log.back(), "scoped");
    EXPECT_EQ(std::count(log.begin(), log.end(), "scoped"), 1) << "gone with its guard";
}

TEST(MessageBroker, ChangesDuringADispatchNeitherCrashNorSkipNorRunLateHandlers) {
    MessageBroker broker;
    std::vector<std::string> log;
    // Declared ahead of the handlers and captured by reference, because a handler needs its own
    // token and that is known only once Subscribe has returned.
    IMessageBroker::Token self = 0, victim = 0, added = 0;
    self = broker.Subscribe<Hit>([&](const Hit& h) {
        log.push_back("self");
        // The handler goes on using its captures after this call, so its closure must stay alive
        // until it returns.
        broker.Unsubscribe(self); // once only
        if (h.damage == 1) {
            broker.Unsubscribe(victim);
            added = broker.Subscribe<Hit>([&](const Hit&) { log.push_back("added"); });
            // Enough new subscribers to move any storage the running dispatch walks.
            for (int i = 0; i < 200; ++i)
                broker.Subscribe<Hit>([](const Hit&) {});
            broker.Publish(Hit{2}); // nested: completes before the outer publish goes on
        }
    });
    victim = broker.Subscribe<Hit>([&](const Hit&) { log.push_back("victim"); });
    broker.Subscribe<Hit>([&](const Hit& h) { log.push_back("last" + std::to_string(h.damage)); });

    // The outer publish runs "self", which starts the nested one: "last2", then "added". Back in
    // the outer publish, "victim" is gone and "added" joined too late, which leaves "last1".
    broker.Publish(Hit{1});
    // The nested publish already sees "added", which joined before it began.
    EXPECT_EQ(log, (std::vector<std::string>{"self", "last2", "added", "last1"}));
    log.clear();
    broker.Publish(Hit{3});
    EXPECT_EQ(log, (std::vector<std::string>{"last3", "added"}));
    // 200 empty handlers plus "last" and "added"; "self" and "victim" have gone.
    EXPECT_EQ(broker.SubscriberCount<Hit>(), 202u);

    broker.Subscribe<Miss>([&](const Miss&) {
        log.push_back("clear");
        broker.Clear();
    });
    broker.Subscribe<Miss>([&](const Miss&) { log.push_back("after clear"); });
    log.clear();
    // The clear happens in the first Miss handler, so the second must not run although the
    // dispatch had already begun, and the Hit published next reaches nobody.
    broker.Publish(Miss{});
    broker.Publish(Hit{});
    EXPECT_EQ(log, (std::vector<std::string>{"clear"}));
    EXPECT_EQ(broker.SubscriberCount<Miss>(), 0u);
    EXPECT_NE(added, 0u);
}

} // namespace
