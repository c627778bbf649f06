/*
 * Keeps the process's settings pointer in one atomic; nothing here owns or frees it.
 */
#include "settings/app_access.h"

#include <atomic>

namespace {
std::atomic<RecoverySettings*> g_app{nullptr};
}  // namespace

RecoverySettings* AfxGetApp() { return g_app.load(std::memory_order_acquire); }

void AfxSetApp(RecoverySettings* app) { g_app.store(app, std::memory_order_release); }
