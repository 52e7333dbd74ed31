/*
 * Talks to the X server over one XCB connection, which Open makes and the destructor closes; the
 * other methods need Open to have succeeded. FindWindow gives the window that Size, Grab and Focus
 * take, and Keycode gives the code that Key takes. Requests that return data block until their
 * reply arrives, and a null reply means failure. Key names no window, so its events go wherever
 * the focus is.
 */
#include "tools/latency/x_screen.h"

#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// XCB replies are allocated with malloc and belong to the caller, so the holder frees its reply at
// the end of the scope. Copying is deleted because two holders would free the same block.
template <typename Reply>
struct Owned {
    Reply* reply;
    explicit Owned(Reply* r) : reply(r) {}
    ~Owned() { std::free(reply); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Reply* operator->() const { return reply; }
    explicit operator bool() const { return reply != nullptr; }
};

} // namespace

XScreen::~XScreen()
{
    // xcb_connect returns an object even when it fails, and that has to be released too, so this
    // also covers a failed Open.
    if (connection_ != nullptr)
        xcb_disconnect(connection_);
}

bool XScreen::Open()
{
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        std::fprintf(stderr, "vorlax-latency: cannot connect to the X server (DISPLAY)\n");
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    // DISPLAY may name a screen other than the first, such as :0.1; step to it before reading the
    // root.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;
    // This reply stays in XCB's own cache and must not be freed, hence no Owned here.
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xcb_test_id);
    if (xtest == nullptr || !xtest->present) {
        std::fprintf(stderr, "vorlax-latency: the X server has no XTEST\n");
        return false;
    }
    return true;
}

// Depth-first walk below `window`, which is not tested itself. The recursive calls share `best`
// and `bestArea`, so the largest match in the tree wins, and the first one found on a tie.
void XScreen::Collect(xcb_window_t window, const std::string& title, xcb_window_t* best,
                      int* bestArea)
{
    Owned tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree)
        return;
    const int count = xcb_query_tree_children_length(tree.reply);
    const xcb_window_t* children = xcb_query_tree_children(tree.reply);
    // All requests first, then the replies: one round trip per level.
    std::vector<xcb_get_property_cookie_t> names(count);
    std::vector<xcb_get_window_attributes_cookie_t> attributes(count);
    for (int i = 0; i < count; ++i) {
        // The limit of 64 counts 4-byte units: at most 256 bytes of the name arrive, so a longer
        // `title` never matches.
        names[i] =
            xcb_get_property(connection_, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 64);
        attributes[i] = xcb_get_window_attributes(connection_, children[i]);
    }
    for (int i = 0; i < count; ++i) {
        Owned name(xcb_get_property_reply(connection_, names[i], nullptr));
        Owned attr(xcb_get_window_attributes_reply(connection_, attributes[i], nullptr));
        if (!name || !attr)
            continue;
        const int length = xcb_get_property_value_length(name.reply);
        const auto* value = static_cast<const char*>(xcb_get_property_value(name.reply));
        if (attr->map_state == XCB_MAP_STATE_VIEWABLE &&
            std::string(value, static_cast<size_t>(length)) == title) {
            int width = 0, height = 0;
            if (Size(children[i], &width, &height) && width * height > *bestArea) {
                *best = children[i];
                *bestArea = width * height;
            }
        }
    }
    // Descends into every child, matching or not, since a window manager may put a window inside
    // its own frame.
    for (int i = 0; i < count; ++i)
        Collect(children[i], title, best, bestArea);
}

xcb_window_t XScreen::FindWindow(const std::string& title)
{
    xcb_window_t best = 0;
    int area = 0;
    Collect(root_, title, &best, &area);
    return best;
}

bool XScreen::Size(xcb_window_t window, int* width, int* height)
{
    Owned geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry)
        return false;
    *width = geometry->width;
    *height = geometry->height;
    return true;
}

bool XScreen::Grab(xcb_window_t window, int x, int y, int width, int height, ScreenPicture* out)
{
    Owned image(xcb_get_image_reply(connection_,
                                    xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                                  static_cast<int16_t>(x), static_cast<int16_t>(y),
                                                  static_cast<uint16_t>(width),
                                                  static_cast<uint16_t>(height), ~0u),
                                    nullptr));
    if (!image)
        return false;
    const int length = xcb_get_image_data_length(image.reply);
    // Depth 24 and 32 both come as 32 bits a pixel on this kind of server.
    if (length < width * height * 4)
        return false;
    // Written only after both checks, so a failed grab leaves the earlier picture intact.
    out->width = width;
    out->height = height;
    out->pixels.resize(static_cast<size_t>(width) * height);
    std::memcpy(out->pixels.data(), xcb_get_image_data(image.reply), out->pixels.size() * 4);
    // The top byte is not part of the colour; once cleared, pixels compare equal to 0x00RRGGBB
    // constants.
    for (uint32_t& pixel : out->pixels)
        pixel &= 0xFFFFFF;
    return true;
}

void XScreen::Focus(xcb_window_t window)
{
    // Asked of the window manager first, as a pager would (Wine's windows
    // take the focus only when activated), then set directly.
    const char name[] = "_NET_ACTIVE_WINDOW";
    Owned atom(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr));
    if (atom) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom->atom;
        event.data.data32[0] = 2; // from a pager
        event.data.data32[1] = XCB_CURRENT_TIME;
        // Sent to the root with the substructure masks, which is where a window manager listens
        // for such requests.
        xcb_send_event(connection_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    // A round trip: the focus is set once this returns.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

uint8_t XScreen::Keycode(uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const int first = setup->min_keycode, count = setup->max_keycode - first + 1;
    Owned map(xcb_get_keyboard_mapping_reply(
        connection_,
        xcb_get_keyboard_mapping(connection_, static_cast<xcb_keycode_t>(first),
                                 static_cast<uint8_t>(count)),
        nullptr));
    if (!map)
        return 0;
    const int per = map->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.reply);
    // A flat table with `per` keysyms for each keycode: with first = 8 and per = 7, index 30
    // belongs to keycode 12. A match in a shifted column counts too, and the lowest keycode wins.
    for (int i = 0; i < count * per; ++i)
        if (syms[i] == keysym)
            return static_cast<uint8_t>(first + i / per);
    return 0;
}

void XScreen::Key(uint8_t keycode, bool press)
{
    xcb_test_fake_input(connection_, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Without the flush the request could wait in XCB's output buffer.
    xcb_flush(connection_);
}
