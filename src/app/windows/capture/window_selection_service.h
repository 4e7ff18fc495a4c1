#pragma once

#include "capture/geometry/capture_pickers.h"
#include "capture/x11/window_stack.h"

#include <QSet>

#include <expected>
#include <functional>
#include <memory>
#include <vector>

namespace frambolt {

class WindowSelectionView;

// Opens the window picker, one overlay per screen, and hands back the picked window's X ID
// (with the output kind in the capture action).
//
// Thread contract: main thread only.
class WindowSelectionService {
public:
    using Result = std::expected<WindowSelectionServiceResult, PickerError>;
    using Completion = std::function<void(Result)>;

    // `stack` null: the X server's window stack, read through its own connection.
    explicit WindowSelectionService(std::shared_ptr<WindowStackProvider> stack = {});
    ~WindowSelectionService();

    // `completion` runs exactly once; a request while one is open fails at once with
    // "Window selection cancelled.".
    void selectWindow(const QSet<std::int32_t>& excludingPIDs, WindowSelectionPurpose purpose,
                      Completion completion);
    void finish(Result result);

    bool isOpen() const { return static_cast<bool>(m_completion); }
    const std::vector<std::unique_ptr<WindowSelectionView>>& views() const { return m_windows; }

private:
    std::shared_ptr<WindowStackProvider> m_stack;
    std::vector<std::unique_ptr<WindowSelectionView>> m_windows;
    Completion m_completion;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace frambolt
