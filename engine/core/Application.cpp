/*
 * Tracks the latest constructed Application without owning it; destroying an older one leaves the
 * newer pointer in place.
 */
#include "engine/core/Application.h"

namespace ck {
namespace {
Application* g_instance = nullptr;
}

Application::Application() {
    g_instance = this;
}

Application::~Application() {
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() {
    return g_instance;
}

} // namespace ck
