/*
 * Turns key presses grabbed on the X root window into calls of the installed handlers. Registering
 * translates a virtual key code to a keysym, then to a keycode, grabs it and records it under a
 * new reference. The socket notifier runs processPendingEvents when the connection has data, and
 * that matches each press against the records by keycode and modifier mask. The constructor leaves
 * the connection null when no display or screen can be used, and the other methods test for that
 * before they touch X.
 */
#include "platform/hot_key_dispatcher.h"

#include "platform/detail/xcb_handles.h"
#include "platform/virtual_key_codes.h"
#include "core/main_thread_check.h"

#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace frambolt {

namespace {

constexpr std::uint32_t kNumLockKeysym = 0xff7f;

} // namespace

// Outside the anonymous namespace: a member of HotKeyDispatcher::Impl, which the header declares,
// has this type.
struct KeySymbolsDeleter {
    void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
};

namespace {

template <class T>
using CPtr = detail::XcbReply<T>;

// X modifier mask of a hot-key modifier set.
std::uint16_t xModifiers(std::uint32_t modifiers)
{
    // Bits outside the four known modifiers are ignored. Command with shift, 256 + 512 = 768,
    // becomes Control | Shift, 4 | 1 = 5.
    std::uint16_t mask = 0;
    if (modifiers & hot_key_modifier::command)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & hot_key_modifier::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & hot_key_modifier::option)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & hot_key_modifier::control)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

struct HotKeyDispatcher::Impl {
    struct Registration {
        xcb_keycode_t keycode = 0;
        std::uint16_t mask = 0;
        HotKeyID id;
    };

    // Declared ahead of the key symbols and the notifier, so it is destroyed after them; both were
    // made from this connection.
    detail::XcbConnection connection;
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> keySymbols;
    xcb_window_t root = XCB_NONE;
    // Mod2 stands whenever findNumLockMask() returns without finding the key.
    std::uint16_t numLockMask = XCB_MOD_MASK_2;
    std::unique_ptr<QSocketNotifier> notifier;
    std::map<HotKeyRef, Registration> registrations;
    std::vector<std::pair<HotKeyHandlerRef, HotKeyHandler>> handlers;
    // Handlers and registrations draw from this one counter, so a reference is not repeated
    // between the two; starting at 1 keeps 0 free.
    std::uint64_t nextRef = 1;

    bool available() const { return connection && root != XCB_NONE; }

    // X matches the modifiers of a passive grab exactly, so a grab for Control alone would not
    // fire while NumLock is on. Grabbing and releasing must use the same four variants, or some
    // grabs would stay behind.
    std::vector<std::uint16_t> lockVariants() const
    {
        return {0, XCB_MOD_MASK_LOCK, numLockMask,
                static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask)};
    }

    // Finds which modifier bit NumLock sets on this keyboard. The reply is a table of eight rows,
    // one per modifier, each keycodes_per_modifier wide, and the row number is the bit number.
    // With four codes per row, a match at index 17 lies in row 4, giving 1 << 4 = 16, which is
    // Mod2. It must run before the first grab, since lockVariants() uses the result.
    void findNumLockMask()
    {
        CPtr<xcb_keycode_t> numLockCodes(
            xcb_key_symbols_get_keycode(keySymbols.get(), kNumLockKeysym));
        if (!numLockCodes)
            return;
        CPtr<xcb_get_modifier_mapping_reply_t> reply(xcb_get_modifier_mapping_reply(
            connection.get(), xcb_get_modifier_mapping(connection.get()), nullptr));
        if (!reply)
            return;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
        const int perModifier = reply->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int i = 0; i < perModifier; ++i)
                for (const xcb_keycode_t* n = numLockCodes.get(); *n != XCB_NO_SYMBOL; ++n)
                    if (codes[modifier * perModifier + i] == *n && *n != 0) {
                        numLockMask = static_cast<std::uint16_t>(1u << modifier);
                        return;
                    }
    }

    // Grabs or releases one combination with every lock variant; returns the first X error.
    int grab(xcb_keycode_t keycode, std::uint16_t mask)
    {
        // All four requests are issued before the first check, which waits for the server.
        std::vector<xcb_void_cookie_t> cookies;
        for (std::uint16_t variant : lockVariants())
            cookies.push_back(xcb_grab_key_checked(
                connection.get(), 1, root, static_cast<std::uint16_t>(mask | variant), keycode,
                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        int status = hot_key_status::noError;
        for (const auto& cookie : cookies) {
            CPtr<xcb_generic_error_t> error(xcb_request_check(connection.get(), cookie));
            if (error && status == hot_key_status::noError)
                status = error->error_code;
        }
        // A combination is held with all its lock variants or not at all. Releasing a variant the
        // server refused does no harm, because X ignores an ungrab of a key this client has not
        // grabbed.
        if (status != hot_key_status::noError)
            ungrab(keycode, mask);
        return status;
    }

    // Returns once the server has released the key: a flush alone only sends the request, and
    // another client grabbing the key right after could still be refused.
    void ungrab(xcb_keycode_t keycode, std::uint16_t mask)
    {
        for (std::uint16_t variant : lockVariants())
            xcb_ungrab_key(connection.get(), keycode, root,
                           static_cast<std::uint16_t>(mask | variant));
        // The server handles a client's requests in order, so once this reply arrives the ungrabs
        // before it are done. The answer itself is of no interest and is freed at once.
        std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()),
                                            nullptr));
    }
};

HotKeyDispatcher::HotKeyDispatcher(QObject* parent)
    : QObject(parent), m_impl(std::make_unique<Impl>())
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    int screenNumber = 0;
    m_impl->connection.reset(xcb_connect(nullptr, &screenNumber));
    // xcb_connect() returns an object even when it fails, so the error state has to be asked for.
    // Resetting the pointer is what makes available() false from here on.
    if (xcb_connection_has_error(m_impl->connection.get())) {
        m_impl->connection.reset();
        return;
    }
    // The screen number comes from DISPLAY: ":0.1" gives 1, so the loop steps once. When the
    // screens run out first, there is no root window to grab on and the connection is given up.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_impl->connection.get()));
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        m_impl->connection.reset();
        return;
    }
    m_impl->root = it.data->root;
    m_impl->keySymbols.reset(xcb_key_symbols_alloc(m_impl->connection.get()));
    m_impl->findNumLockMask();
    m_impl->notifier = std::make_unique<QSocketNotifier>(
        xcb_get_file_descriptor(m_impl->connection.get()), QSocketNotifier::Read);
    connect(m_impl->notifier.get(), &QSocketNotifier::activated, this,
            &HotKeyDispatcher::processPendingEvents);
}

HotKeyDispatcher::~HotKeyDispatcher()
{
    if (!m_impl->available())
        return;
    for (const auto& [ref, registration] : m_impl->registrations)
        m_impl->ungrab(registration.keycode, registration.mask);
}

HotKeyDispatcher& HotKeyDispatcher::shared()
{
    // Never deleted, so its destructor does not run among the static objects at exit; the server
    // drops the grabs when the process's connection closes. The first caller's thread becomes the
    // thread this object belongs to.
    static HotKeyDispatcher* dispatcher = new HotKeyDispatcher();
    return *dispatcher;
}

bool HotKeyDispatcher::isAvailable() const
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    return m_impl->available();
}

std::expected<HotKeyHandlerRef, int> HotKeyDispatcher::installHandler(HotKeyHandler handler)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_impl->available())
        return std::unexpected(hot_key_status::noDisplay);
    const HotKeyHandlerRef ref = m_impl->nextRef++;
    m_impl->handlers.emplace_back(ref, std::move(handler));
    return ref;
}

void HotKeyDispatcher::removeHandler(HotKeyHandlerRef handler)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    std::erase_if(m_impl->handlers,
                  [handler](const auto& entry) { return entry.first == handler; });
}

std::expected<HotKeyRef, int> HotKeyDispatcher::registerHotKey(std::uint16_t virtualKeyCode,
                                                               std::uint32_t modifiers, HotKeyID id)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_impl->available())
        return std::unexpected(hot_key_status::noDisplay);
    const auto keysym = keysymForVirtualKeyCode(virtualKeyCode);
    if (!keysym)
        return std::unexpected(hot_key_status::unknownKeyCode);
    // The list ends with XCB_NO_SYMBOL, so that value in front means no key produces the keysym.
    // When several keys do, only the first is grabbed.
    CPtr<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(m_impl->keySymbols.get(), *keysym));
    if (!keycodes || keycodes.get()[0] == XCB_NO_SYMBOL)
        return std::unexpected(hot_key_status::unknownKeyCode);

    Impl::Registration registration{keycodes.get()[0], xModifiers(modifiers), id};
    // X lets one client grab the same combination again, so a second registration of it succeeds
    // and gets its own reference.
    const int status = m_impl->grab(registration.keycode, registration.mask);
    // Checking the grabs may have read events into the connection's queue.
    QTimer::singleShot(0, this, &HotKeyDispatcher::processPendingEvents);
    if (status != hot_key_status::noError)
        return std::unexpected(status);
    const HotKeyRef ref = m_impl->nextRef++;
    m_impl->registrations.emplace(ref, registration);
    return ref;
}

void HotKeyDispatcher::unregisterHotKey(HotKeyRef ref)
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    auto it = m_impl->registrations.find(ref);
    if (it == m_impl->registrations.end())
        return;
    // Copied because erasing the entry invalidates the iterator, and the entry must be gone before
    // the search below, or it would find itself.
    const Impl::Registration registration = it->second;
    m_impl->registrations.erase(it);
    // Another registration of the same combination keeps the grab.
    for (const auto& [other, r] : m_impl->registrations)
        if (r.keycode == registration.keycode && r.mask == registration.mask)
            return;
    m_impl->ungrab(registration.keycode, registration.mask);
}

// Drains the queue until it is empty. The notifier reports only unread data on the socket, so
// events that xcb has already pulled into its queue need an explicit call, such as the one
// registerHotKey() schedules.
void HotKeyDispatcher::processPendingEvents()
{
    FRAMBOLT_ASSERT_MAIN_THREAD();
    if (!m_impl->available())
        return;
    // Lock and NumLock are left out, so a press matches whatever their state. Control with NumLock
    // on Mod2 arrives as 4 | 16 = 20 and is reduced to 4, the mask stored at registration.
    const std::uint16_t relevant =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
    while (CPtr<xcb_generic_event_t> event{xcb_poll_for_event(m_impl->connection.get())}) {
        // The top bit only marks an event sent by another client with SendEvent; the type is in
        // the lower seven.
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            continue;
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
        const std::uint16_t mask = press->state & relevant;
        // Collected before any handler runs, because a handler may register or unregister keys and
        // so change the map. Every registration of the combination gets its ID delivered, in the
        // order of registration.
        std::vector<HotKeyID> ids;
        for (const auto& [ref, registration] : m_impl->registrations)
            if (registration.keycode == press->detail && registration.mask == mask)
                ids.push_back(registration.id);
        for (const HotKeyID& id : ids) {
            // Copy: a handler may install or remove handlers.
            const auto handlers = m_impl->handlers;
            for (const auto& [ref, handler] : handlers)
                if (handler(id))
                    break;
        }
    }
}

} // namespace frambolt
