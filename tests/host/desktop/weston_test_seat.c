// A weston module for the Wayland tests: a seat with a pointer and a keyboard
// on a compositor that has none (the headless backend), driven by lines a
// test writes to a FIFO, as a person's hands would drive it.
//
// The FIFO is named by VX_WESTON_CONTROL (the test makes it). Each line is
// one command, carried out on weston's own event loop, in order:
//   motion X Y           the pointer to (X, Y) of the compositor's space
//   button NAME          press and release a button (left, right, middle)
//   buttondown NAME      press it and hold it
//   buttonup NAME        let it go
//   key NAME             press and release a key, named by its keysym
//                        (space, q, Escape, Super_L...)
//   keydown NAME         press it and hold it
//   keyup NAME           let it go
//   shot PATH            the first output's pixels, as a binary PPM written
//                        to PATH.part and renamed to PATH once complete
// A line it cannot carry out is logged and skipped. Since lines are carried
// out in order, a shot's file appearing also says every line before it was.
//
// The seat and input functions are libweston's backend interface (exported
// by libweston-10, declared in its backend's own header, which Debian does
// not install): declared here as weston 10 defines them.
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <libweston/libweston.h>
#include <weston.h>

void weston_seat_init(struct weston_seat* seat, struct weston_compositor* compositor, const char* name);
void weston_seat_release(struct weston_seat* seat);
int weston_seat_init_pointer(struct weston_seat* seat);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void notify_motion(struct weston_seat* seat, const struct timespec* time,
                   struct weston_pointer_motion_event* event);
void notify_button(struct weston_seat* seat, const struct timespec* time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_key(struct weston_seat* seat, const struct timespec* time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update);
void notify_pointer_frame(struct weston_seat* seat);

struct test_seat {
    struct weston_compositor* compositor;
    struct weston_seat seat;
    int fifo;
    struct wl_event_source* source;
    struct wl_listener destroyed;
    char line[4096];
    size_t length;
};

static struct timespec now(void) {
    struct timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return time;
}

static int button_code(const char* name) {
    if (strcmp(name, "left") == 0)
        return BTN_LEFT;
    if (strcmp(name, "right") == 0)
        return BTN_RIGHT;
    if (strcmp(name, "middle") == 0)
        return BTN_MIDDLE;
    return -1;
}

// The evdev code of the key that types `name` on the first level of the
// seat's keymap, or -1.
static int key_code(struct test_seat* test, const char* name) {
    const xkb_keysym_t wanted = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
    struct weston_keyboard* keyboard = weston_seat_get_keyboard(&test->seat);
    if (wanted == XKB_KEY_NoSymbol || keyboard == NULL)
        return -1;
    struct xkb_keymap* keymap = keyboard->xkb_info->keymap;
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap);
         code++) {
        const xkb_keysym_t* syms = NULL;
        const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms);
        for (int i = 0; i < count; i++)
            if (syms[i] == wanted)
                return (int)code - 8; // xkb numbers keys from evdev's codes plus 8
    }
    return -1;
}

static void button(struct test_seat* test, int code, enum wl_pointer_button_state state) {
    const struct timespec time = now();
    notify_button(&test->seat, &time, code, state);
    notify_pointer_frame(&test->seat);
}

static void key(struct test_seat* test, int code, enum wl_keyboard_key_state state) {
    const struct timespec time = now();
    notify_key(&test->seat, &time, (uint32_t)code, state, STATE_UPDATE_AUTOMATIC);
}

// What the first output shows now (its last repaint).
static int shoot(struct test_seat* test, const char* path) {
    if (wl_list_empty(&test->compositor->output_list))
        return -1;
    struct weston_output* output = wl_container_of(test->compositor->output_list.next, output, link);
    const int width = output->current_mode->width, height = output->current_mode->height;
    uint32_t* pixels = malloc((size_t)width * (size_t)height * 4);
    unsigned char* row = malloc((size_t)width * 3);
    char part[4096];
    snprintf(part, sizeof part, "%s.part", path);
    FILE* file = NULL;
    int result = -1;
    if (pixels == NULL || row == NULL ||
        test->compositor->renderer->read_pixels(output, PIXMAN_a8r8g8b8, pixels, 0, 0, (uint32_t)width,
                                                (uint32_t)height) < 0 ||
        (file = fopen(part, "wb")) == NULL)
        goto done;
    fprintf(file, "P6\n%d %d\n255\n", width, height);
    const int flipped = (test->compositor->capabilities & WESTON_CAP_CAPTURE_YFLIP) != 0;
    for (int y = 0; y < height; y++) {
        const uint32_t* in = pixels + (size_t)(flipped ? height - 1 - y : y) * (size_t)width;
        for (int x = 0; x < width; x++) {
            row[x * 3] = (unsigned char)(in[x] >> 16);
            row[x * 3 + 1] = (unsigned char)(in[x] >> 8);
            row[x * 3 + 2] = (unsigned char)in[x];
        }
        fwrite(row, 3, (size_t)width, file);
    }
    result = fclose(file) == 0 && rename(part, path) == 0 ? 0 : -1;
    file = NULL;
done:
    if (file != NULL)
        fclose(file);
    free(pixels);
    free(row);
    return result;
}

static int carry_out(struct test_seat* test, char* line) {
    char command[32], name[4000];
    double x, y;
    if (sscanf(line, "motion %lf %lf", &x, &y) == 2) {
        struct weston_pointer_motion_event event = {.mask = WESTON_POINTER_MOTION_ABS, .x = x, .y = y};
        const struct timespec time = now();
        notify_motion(&test->seat, &time, &event);
        notify_pointer_frame(&test->seat);
        return 0;
    }
    if (sscanf(line, "shot %3999[^\n]", name) == 1)
        return shoot(test, name);
    if (sscanf(line, "%31s %3999s", command, name) != 2)
        return -1;
    // button, buttondown, buttonup; key, keydown, keyup.
    const int isButton = strncmp(command, "button", 6) == 0;
    if (!isButton && strncmp(command, "key", 3) != 0)
        return -1;
    const char* how = command + (isButton ? 6 : 3);
    const int down = strcmp(how, "down") == 0 || *how == '\0';
    const int up = strcmp(how, "up") == 0 || *how == '\0';
    const int code = isButton ? button_code(name) : key_code(test, name);
    if ((!down && !up) || code < 0)
        return -1;
    if (isButton) {
        if (down)
            button(test, code, WL_POINTER_BUTTON_STATE_PRESSED);
        if (up)
            button(test, code, WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
        if (down)
            key(test, code, WL_KEYBOARD_KEY_STATE_PRESSED);
        if (up)
            key(test, code, WL_KEYBOARD_KEY_STATE_RELEASED);
    }
    return 0;
}

static int readable(int fd, uint32_t mask, void* data) {
    (void)mask;
    struct test_seat* test = data;
    for (;;) {
        const ssize_t got = read(fd, test->line + test->length, sizeof test->line - 1 - test->length);
        if (got <= 0)
            break;
        test->length += (size_t)got;
        char* start = test->line;
        char* end;
        while ((end = memchr(start, '\n', test->length - (size_t)(start - test->line))) != NULL) {
            *end = '\0';
            if (*start != '\0' && carry_out(test, start) != 0)
                weston_log("test seat: could not carry out '%s'\n", start);
            start = end + 1;
        }
        test->length -= (size_t)(start - test->line);
        memmove(test->line, start, test->length);
        if (test->length == sizeof test->line - 1) {
            weston_log("test seat: a line too long, dropped\n");
            test->length = 0;
        }
    }
    return 0;
}

static void compositor_destroyed(struct wl_listener* listener, void* data) {
    (void)data;
    struct test_seat* test = wl_container_of(listener, test, destroyed);
    wl_list_remove(&test->destroyed.link);
    if (test->source != NULL)
        wl_event_source_remove(test->source);
    if (test->fifo >= 0)
        close(test->fifo);
    weston_seat_release(&test->seat);
    free(test);
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    const char* path = getenv("VX_WESTON_CONTROL");
    struct test_seat* test = zalloc(sizeof *test);
    if (test == NULL)
        return -1;
    test->compositor = compositor;
    test->fifo = -1;
    weston_seat_init(&test->seat, compositor, "default");
    weston_seat_init_pointer(&test->seat);
    if (weston_seat_init_keyboard(&test->seat, NULL) < 0)
        weston_log("test seat: no keyboard\n");
    test->destroyed.notify = compositor_destroyed;
    wl_signal_add(&compositor->destroy_signal, &test->destroyed);
    if (path == NULL || *path == '\0')
        return 0;
    // Opened for writing too, so that a test closing its end is no end of
    // file here.
    test->fifo = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (test->fifo < 0) {
        weston_log("test seat: cannot open %s: %s\n", path, strerror(errno));
        return -1;
    }
    test->source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), test->fifo,
                                        WL_EVENT_READABLE, readable, test);
    return test->source != NULL ? 0 : -1;
}
