// gtk_message_box: the desktop's message box, a GTK dialog: the caption as its
// title, the icon and the text side by side, and the buttons asked for.
#include <SDL.h>
#include <gtk/gtk.h>

#include "backend.h"

namespace {

bool gtk_ready()
{
    static const bool ready = [] {
        // GTK remarks on every dialog without a parent window; a message box
        // of its own, as MessageBoxA shows it, has none by design.
        g_log_set_handler(
            "Gtk",
            G_LOG_LEVEL_MESSAGE,
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {},
            nullptr);
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return ready;
}

// SDL turns SIGTERM and SIGINT into a quit event, which only the program's
// message loop reads. While a box is shown the box looks for one itself: it
// closes and leaves the event queued, so the message loop ends the program next.
gboolean close_on_quit(gpointer dialog)
{
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_QuitRequested()) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

namespace backend {

Answer show_message_box(SurfaceId, const std::string& text, const std::string& caption,
                        Buttons buttons, Icon icon)
{
    if (!gtk_ready()) {
        return Answer::not_shown;
    }
    GtkWidget* dialog = gtk_dialog_new();
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);

    // The icon beside the text, then the buttons in a row below them.
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
    gtk_container_set_border_width(GTK_CONTAINER(row), 16);
    if (icon == Icon::information) {
        gtk_box_pack_start(GTK_BOX(row),
                           gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG),
                           FALSE,
                           FALSE,
                           0);
    }
    gtk_box_pack_start(GTK_BOX(row), gtk_label_new(text.c_str()), FALSE, FALSE, 0);
    gtk_box_pack_start(
        GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
    gtk_widget_show_all(row);

    GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
    if (buttons == Buttons::ok_cancel) {
        gtk_dialog_add_button(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL);
    }
    // OK has the focus, so Return chooses it.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    gtk_widget_grab_focus(ok);

    const guint quit_watch = g_timeout_add(50, close_on_quit, dialog);
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    g_source_remove(quit_watch);
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) {
        gtk_main_iteration();
    }
    // Cancel, Esc and the close button all cancel; a box with OK alone has
    // nothing else to give.
    if (response == GTK_RESPONSE_OK || buttons == Buttons::ok) {
        return Answer::ok;
    }
    return Answer::cancel;
}

}  // namespace backend
