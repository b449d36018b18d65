/*
 * Ties the simulated service to its delivery thread and to the registries of its devices. State
 * and rules live in the shared core, to which the public calls pass straight on; the thread does
 * nothing but run the core's timetable. AddDevice leaves a factory in a registry, and each client
 * that factory makes talks to the core directly, not through this object.
 */
#include "platform/online/SimulatedGameService.h"

#include <string_view>

#include "platform/online/SimulatedGameServiceClient.h"
#include "platform/plugins/simulated/LinkFaults.h"

namespace gsd {

namespace {

constexpr const char* SERVICE = "simulated game service";

// Hands back its argument so that the check can sit in the initializer list: a refused time throws
// before the core is built and the thread started.
const SimulatedGameServiceConfig& Checked(const SimulatedGameServiceConfig& config) {
    CheckSimulatedTime(config.callbackDelayMs, "callbackDelayMs", SERVICE);
    CheckSimulatedTime(config.meanMessageDelayMs, "meanMessageDelayMs", SERVICE);
    CheckSimulatedTime(config.messageJitterMs, "messageJitterMs", SERVICE);
    return config;
}

}  // namespace

// mCore must be initialized before mDeliveries, whose lambda copies it. That copy keeps the core
// alive for as long as Run is executing, even on a detached thread.
SimulatedGameService::SimulatedGameService(SimulatedGameServiceConfig config)
    : mCore(std::make_shared<detail::SimulatedGameServiceCore>(Checked(config))),
      mDeliveries([core = mCore] { core->Timetable().Run(); }) {}

SimulatedGameService::~SimulatedGameService() {
    // Has to come before the join, which waits until Run returns.
    mCore->Shutdown();
    // Destroyed from inside a callback, the delivery thread cannot join itself; it holds the core
    // and ends on its own once the running callback returns.
    if (mDeliveries.get_id() == std::this_thread::get_id())
        mDeliveries.detach();
    else
        mDeliveries.join();
}

SimulatedGameService::DeviceId SimulatedGameService::AddDevice(PluginRegistry& registry) {
    const DeviceId device = mCore->AddDevice();
    // A weak reference, so a registry that outlives the service does not keep the core alive
    // through its factory.
    std::weak_ptr<detail::SimulatedGameServiceCore> service = mCore;
    registry.Register(std::string(GameServiceClient::CLASS_NAME), [service, device]() -> std::unique_ptr<Plugin> {
        std::shared_ptr<detail::SimulatedGameServiceCore> core = service.lock();
        // Each client made gets a token from its own Attach call; 0 stands for no attachment, and
        // the registry's caller then gets null.
        const std::uint64_t token = core ? core->Attach(device) : 0;
        if (token == 0) return nullptr;  // the service is gone
        return std::make_unique<SimulatedGameServiceClient>(std::move(core), device, token);
    });
    return device;
}

std::string SimulatedGameService::RegisterAccount(const std::string& user, const std::string& password) {
    return mCore->RegisterAccount(user, password);
}

std::string SimulatedGameService::PlayerId(const std::string& user) const { return mCore->PlayerId(user); }

void SimulatedGameService::StoreAccount(DeviceId device, const GameServiceClient::Account& account) {
    mCore->StoreAccount(device, account);
}

void SimulatedGameService::DropConnection(DeviceId device) { mCore->DropConnection(device); }

void SimulatedGameService::SetFailing(SimulatedGameServiceRequest request, bool failing) {
    mCore->SetFailing(request, failing);
}

std::vector<std::string> SimulatedGameService::CallLog(DeviceId device) const { return mCore->CallLog(device); }

std::optional<std::int64_t> SimulatedGameService::Score(const std::string& leaderboardId,
                                                        const std::string& playerId) const {
    return mCore->Score(leaderboardId, playerId);
}

std::vector<GameServiceClient::AchievementProgress> SimulatedGameService::Achievements(
    const std::string& playerId) const {
    return mCore->Achievements(playerId);
}

SimulatedGameServiceTraffic SimulatedGameService::Traffic() const { return mCore->Traffic(); }

void SimulatedGameService::AdvanceTime(std::chrono::microseconds step) { mCore->Timetable().AdvanceTime(step); }

}  // namespace gsd
