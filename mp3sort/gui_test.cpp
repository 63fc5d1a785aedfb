/*
 * Drives the program's Qt widgets through GoogleTest. The tests check the texts, sizes and flags
 * of the main window and of each dialog, the chooser's tree and list built from a temporary
 * directory tree on disk, and both jobs from button click to written files. A modal dialog blocks
 * inside exec(), so a test arms a when_shown timer before the click that opens the dialog. The
 * timer's callback then acts on the dialog from inside that dialog's own event loop, and it may
 * arm the next timer for the dialog that follows. sample_tree builds the shared fixture, and
 * quiet_stdout captures what the sorter prints so a test can search it.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>

#include "mp3sort/cd_plan.hpp"
#include "mp3sort/directory_dialog.hpp"
#include "mp3sort/main_window.hpp"
#include "mp3sort/mp3_sort.hpp"
#include "mp3sort/my_tree_node.hpp"
#include "mp3sort/result_dialogs.hpp"
#include "mp3sort/test_fixtures.hpp"

namespace tunesift {
namespace {

using namespace tunesift_test;
namespace fs = std::filesystem;

// toStdString gives UTF-8, so the comparisons with literals such as "Directories auswählen" are
// byte comparisons of UTF-8 text.
std::string bytes(const QString& text) { return text.toStdString(); }

std::string node_text(QTreeWidgetItem* item) { return bytes(item->text(0)); }

// Only for trees whose items are created as MY_TREE_NODE; the static_cast does no type check.
MY_TREE_NODE* node(QTreeWidgetItem* item) { return static_cast<MY_TREE_NODE*>(item); }

// Rows come back in display order, so the tests check order as well as content.
std::vector<std::string> rows_of(QListWidget* list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) rows.push_back(bytes(list->item(i)->text()));
    return rows;
}

// Only the direct children, in their order in the tree.
std::vector<std::string> child_texts(QTreeWidgetItem* item) {
    std::vector<std::string> texts;
    for (int i = 0; i < item->childCount(); ++i) texts.push_back(node_text(item->child(i)));
    return texts;
}

// Saves a picture of the widget when TUNESIFT_SHOTS names a directory.
void shoot(QWidget& widget, const char* name) {
    // With the variable unset, nothing is saved, so ordinary runs write no pictures.
    const char* dir = std::getenv("TUNESIFT_SHOTS");
    if (dir == nullptr) return;
    // With TUNESIFT_SHOTS=/tmp/s and name "main_window", the picture goes to
    // /tmp/s/main_window.png; a failed save is ignored.
    widget.grab().save(QString::fromUtf8(dir) + "/" + name + ".png");
}

// Runs `step` on the next shown modal dialog of type T; gives up (and
// closes whatever is modal) after a few seconds so no test can hang.
template <class T>
QTimer* when_shown(std::function<void(T&)> step, bool* seen = nullptr) {
    // The timer has no parent; it calls deleteLater on itself on both ending paths, so a caller
    // only has to handle it when stopping it early.
    auto* timer = new QTimer;
    // Polling every 5 ms for 1000 tries gives at least about five seconds before giving up.
    timer->setInterval(5);
    // The connected lambda is not mutable, so the try counter lives behind a shared_ptr that every
    // call of the lambda can write.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step, tries, seen] {
        // The dynamic_cast filters by type: while a modal dialog of another type is on top, the
        // poll only counts a try.
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->isVisible()) {
            // Stop before running step: step often clicks a button that opens a nested modal
            // dialog, and that dialog's exec processes timer events that would otherwise call this
            // lambda again.
            timer->stop();
            timer->deleteLater();
            if (seen) *seen = true;
            step(*dialog);
        } else if (++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
            // When a seen flag is passed, a dialog that never appears is an outcome the test
            // checks itself, so no failure is recorded here.
            if (seen == nullptr) ADD_FAILURE() << "dialog never shown";
            // Rejecting whatever modal dialog is up makes its exec return, so the test goes on
            // instead of hanging.
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
        }
    });
    timer->start();
    return timer;
}

// Standard output swallowed for the length of a test.
struct quiet_stdout {
    // sink is declared before old, so it is already constructed when old's initializer redirects
    // std::cout into it.
    std::ostringstream sink;
    std::streambuf* old = std::cout.rdbuf(sink.rdbuf());
    // The destructor body runs before the members are destroyed, so std::cout gets its buffer back
    // before sink goes away.
    ~quiet_stdout() { std::cout.rdbuf(old); }
};

// root/in/{a.mp3 (Band), b.mp3 (no tag)}, root/in/sub/c.mp3, root/out, root/cds/{x, y/z}
struct sample_tree {
    temp_dir root;
    sample_tree() {
        make_directory(root / "in/sub");
        make_directory(root / "out");
        make_directory(root / "cds/x");
        make_directory(root / "cds/y/z");
        // TPE1 and TIT2 are the ID3v2 frames for lead artist and title, so a.mp3 is the only
        // tagged file; the sort places it under the "Band" folder.
        write_file(root / "in/a.mp3", id3v2_block({text_frame("TPE1", "Band"), text_frame("TIT2", "Tune")}, 900));
        // b.mp3 and c.mp3 carry no tag and end up under "Unreconizable".
        write_file(root / "in/b.mp3", filler(40));
        write_file(root / "in/sub/c.mp3", filler(30));
        // Sparse files of 400 MiB and 300 MiB (400ull << 20 bytes) take little real disk space;
        // the CD plan reports them as sizes 400 and 300.
        make_sparse_file(root / "cds/x/f", 400ull << 20);
        make_sparse_file(root / "cds/y/z/f", 300ull << 20);
        // The chooser does not list this link, and adding cds does not reach in/ through it.
        fs::create_directory_symlink(root / "in", root / "cds/loop");
    }
};

TEST(MainWindow, TextsAndFixedSize) {
    MAIN_WINDOW window;
    window.show();
    EXPECT_EQ(bytes(window.windowTitle()), "Tunesift");
    EXPECT_EQ(bytes(window.file_sort_button()->text()), "MP3s sortieren");
    EXPECT_EQ(bytes(window.cd_distribute_button()->text()), "Verzeichnisse auf CD verteilen");
    EXPECT_EQ(bytes(window.root_directory()->text()), "ALL");
    EXPECT_EQ(bytes(window.root_directory_label()->text()), "Root-Directory: ");
    for (QPushButton* b : {window.file_sort_button(), window.cd_distribute_button()}) {
        EXPECT_GE(b->width(), 200);
        EXPECT_GE(b->height(), 50);
        EXPECT_EQ(b->minimumSize(), QSize(200, 50));
    }
    // Equal minimum and maximum sizes are what the layout's SetFixedSize constraint produces.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    // initialize sets only the title and close-button hints, so neither the maximize nor the
    // minimize button is present.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    // The label has a Fixed horizontal policy and the line edit has stretch 1, so the line edit
    // takes the remaining width.
    EXPECT_LT(window.root_directory_label()->width(), window.root_directory()->width());
    shoot(window, "main_window");
}

TEST(MainWindow, ClosingEndsTheEventLoop) {
    MAIN_WINDOW window;
    window.show();
    // Queued with a zero delay, the close runs inside the loop that exec starts; closeEvent's quit
    // then makes exec return 0.
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    QTimer safety;
    safety.setSingleShot(true);
    // If quit never comes, the safety timer ends the loop with 3 after five seconds, so the
    // failure shows as a wrong value instead of a hang.
    QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(3); });
    safety.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST(MainWindow, NodePathsBecomeDirectories) {
    // The last character is dropped: "/music/a/" gives "/music/a".
    EXPECT_EQ(directory_of_node_path("/music/a/"), "/music/a");
    EXPECT_EQ(directory_of_node_path("/"), "/");  // the whole file system's node stays usable
    // Doubled slashes are kept, because only the final character is removed.
    EXPECT_EQ(directory_of_node_path("/music//a/"), "/music//a");
}

TEST(DirectoryDialog, TextsAndSizes) {
    DIRECTORY_DIALOG dialog;
    EXPECT_EQ(bytes(dialog.windowTitle()), "Directories auswählen");
    EXPECT_EQ(dialog.size(), QSize(800, 500));
    EXPECT_EQ(bytes(dialog.add_button()->text()), ">");
    EXPECT_EQ(bytes(dialog.set_output_button()->text()), ">");
    EXPECT_EQ(bytes(dialog.ok_button()->text()), "OK");
    EXPECT_EQ(bytes(dialog.cancel_button()->text()), "Abbrechen");
    EXPECT_EQ(bytes(dialog.delete_all_button()->text()), "Alles löschen");
    EXPECT_EQ(bytes(dialog.delete_selected_button()->text()), "Ausgewählte löschen");
    EXPECT_EQ(bytes(dialog.output_path()->text()), "Ausgabepfad : ");
    EXPECT_EQ(dialog.list()->selectionMode(), QAbstractItemView::ExtendedSelection);
    dialog.show();
    for (QPushButton* b : {dialog.ok_button(), dialog.cancel_button(), dialog.delete_all_button(),
                           dialog.delete_selected_button()})
        EXPECT_GE(b->width(), 120);
    EXPECT_GE(dialog.medium_box()->width(), 30);
    EXPECT_GE(dialog.bottom_button_box()->height(), 30);
    EXPECT_GE(dialog.set_output_button()->height(), 20);
    EXPECT_GT(dialog.add_button()->height(), dialog.set_output_button()->height());
    // input stays empty until the dialog is accepted.
    EXPECT_EQ(dialog.input(), std::nullopt);
    dialog.on_close(false);
}

TEST(DirectoryDialog, TypedRootWithBackslashes) {
    sample_tree t;
    std::string root = t.root.path();
    std::string typed = root;
    for (char& c : typed)
        if (c == '/') c = '\\';
    DIRECTORY_DIALOG dialog;
    dialog.set_root_directory(typed);
    // Backslashes in the typed root are turned into slashes.
    EXPECT_EQ(dialog.root_directory(), root);
    dialog.show();
    ASSERT_EQ(dialog.tree()->topLevelItemCount(), 1);
    MY_TREE_NODE* top = node(dialog.tree()->topLevelItem(0));
    EXPECT_EQ(node_text(top), root);
    // The node's text has no trailing slash, while its data ends in "/".
    EXPECT_EQ(top->data(), root + "/");
    top->setExpanded(true);
    // Children are listed sorted by name: cds, in, out.
    EXPECT_EQ(child_texts(top), (std::vector<std::string>{"cds", "in", "out"}));
    MY_TREE_NODE* cds = top->child_node(0);
    EXPECT_EQ(cds->data(), root + "/cds/");
    cds->setExpanded(true);
    EXPECT_EQ(child_texts(cds), (std::vector<std::string>{"x", "y"}));  // the link is not shown
    dialog.tree()->setCurrentItem(cds);
    dialog.on_add();
    shoot(dialog, "directory_dialog");
    dialog.on_close(false);
}

TEST(DirectoryDialog, RootEndingInSlashDoublesIt) {
    sample_tree t;
    DIRECTORY_DIALOG dialog;
    dialog.set_root_directory(t.root.path() + "/");
    dialog.show();
    MY_TREE_NODE* top = node(dialog.tree()->topLevelItem(0));
    EXPECT_EQ(top->data(), t.root.path() + "/");
    top->setExpanded(true);
    // Child paths are joined as text without normalising, so a root ending in "/" gives "//"
    // before "cds/".
    EXPECT_EQ(top->child_node(0)->data(), t.root.path() + "//cds/");
    dialog.on_close(false);
}

TEST(DirectoryDialog, RootsThatNameNothingAndAll) {
    DIRECTORY_DIALOG nothing;
    nothing.set_root_directory("/no/such/directory");
    nothing.show();
    // A root that names no directory gives an empty tree and no error.
    EXPECT_EQ(nothing.tree()->topLevelItemCount(), 0);
    nothing.on_close(false);

    DIRECTORY_DIALOG all;
    all.show();
    ASSERT_EQ(all.tree()->topLevelItemCount(), 1);
    MY_TREE_NODE* top = node(all.tree()->topLevelItem(0));
    // Without a root set, the tree starts at "/".
    EXPECT_EQ(node_text(top), "/");
    EXPECT_EQ(top->data(), "/");
    top->setExpanded(true);
    auto names = child_texts(top);
    EXPECT_NE(std::find(names.begin(), names.end(), "tmp"), names.end());
    // proc, sys and dev are left out of the children of "/".
    for (const char* hidden : {"proc", "sys", "dev"})
        EXPECT_EQ(std::find(names.begin(), names.end(), hidden), names.end()) << hidden;
    all.on_close(false);
}

TEST(DirectoryDialog, AddingOutputAndClosing) {
    sample_tree t;
    std::string r = t.root.path() + "/";
    DIRECTORY_DIALOG dialog;
    dialog.set_root_directory(t.root.path());
    dialog.show();
    MY_TREE_NODE* top = node(dialog.tree()->topLevelItem(0));

    // With no current item, adding and setting the output change nothing.
    dialog.on_add();  // nothing selected: nothing happens
    dialog.on_set_output();
    EXPECT_EQ(dialog.list()->count(), 0);
    EXPECT_EQ(dialog.output(), std::nullopt);

    top->setExpanded(true);
    MY_TREE_NODE* cds = top->child_node(0);
    dialog.tree()->setCurrentItem(cds);
    dialog.on_add();
    // Adds are not deduplicated: the second add appends the same four rows after the first.
    dialog.on_add();  // twice: two identical sets of rows
    // Adding cds in the default mode lists cds and every directory below it, parents before
    // children, each ending in "/".
    std::vector<std::string> once{r + "cds/", r + "cds/x/", r + "cds/y/", r + "cds/y/z/"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(rows_of(dialog.list()), twice);

    dialog.tree()->setCurrentItem(top);
    // The output is shown after the label's fixed prefix and kept with its trailing slash.
    dialog.on_set_output();
    EXPECT_EQ(bytes(dialog.output_path()->text()), "Ausgabepfad : " + r);
    EXPECT_EQ(dialog.output(), r);

    dialog.list()->item(0)->setSelected(true);
    // Rows 0 and 5 are the first cds/ and the second copy's cds/x/; the six rows that remain keep
    // their order.
    dialog.list()->item(5)->setSelected(true);
    dialog.on_delete_selected();
    EXPECT_EQ(rows_of(dialog.list()), (std::vector<std::string>{r + "cds/x/", r + "cds/y/", r + "cds/y/z/",
                                                               r + "cds/", r + "cds/y/", r + "cds/y/z/"}));
    // Accepting keeps the six remaining rows as input and leaves the output unchanged.
    dialog.on_close(true);
    ASSERT_TRUE(dialog.input().has_value());
    EXPECT_EQ(dialog.input()->size(), 6u);
    EXPECT_EQ(dialog.output(), r);

    // Cancelling leaves no choice even with rows in the list.
    DIRECTORY_DIALOG cancelled;
    cancelled.set_root_directory(t.root.path());
    cancelled.show();
    cancelled.tree()->setCurrentItem(cancelled.tree()->topLevelItem(0));
    cancelled.on_add();
    EXPECT_GT(cancelled.list()->count(), 0);
    cancelled.delete_all_button()->click();
    EXPECT_EQ(cancelled.list()->count(), 0);
    // Rows added after "Alles löschen" still count for nothing on reject: only accepting sets
    // input.
    cancelled.on_add();
    cancelled.reject();  // Escape or the window's close
    EXPECT_EQ(cancelled.input(), std::nullopt);
}

TEST(DirectoryDialog, LeafModeAndSelectedFiles) {
    sample_tree t;
    std::string r = t.root.path() + "/";
    DIRECTORY_DIALOG dialog;
    // In leaf mode, adding a node lists only the directories below it that have no subdirectories,
    // so in/ (which holds sub/) is not listed.
    dialog.set_only_leaf_directories(true);
    dialog.set_root_directory(t.root.path());
    dialog.show();
    dialog.tree()->setCurrentItem(dialog.tree()->topLevelItem(0));
    dialog.on_add();
    EXPECT_EQ(rows_of(dialog.list()),
              (std::vector<std::string>{r + "cds/x/", r + "cds/y/z/", r + "in/sub/", r + "out/"}));
    dialog.on_close(true);
    // selected_files lists the regular files directly inside each chosen directory; out/ has none.
    EXPECT_EQ(dialog.selected_files(), (std::vector<std::string>{r + "cds/x/f", r + "cds/y/z/f", r + "in/sub/c.mp3"}));

    DIRECTORY_DIALOG plain;
    // A directory set without a trailing slash still works: its direct files are listed, but not
    // those in sub/.
    plain.input() = std::vector<std::string>{t.root / "in"};
    EXPECT_EQ(plain.selected_files(), (std::vector<std::string>{r + "in/a.mp3", r + "in/b.mp3"}));
    // selected_files rewrites the stored entry so that it ends in "/".
    EXPECT_EQ(plain.input()->front(), r + "in/");
}

TEST(ResultDialogs, FilesListsEveryName) {
    DISPLAY_FILES_DIALOG dialog;
    EXPECT_EQ(bytes(dialog.windowTitle()), "Ausgewählte Files (TEST)");
    EXPECT_EQ(dialog.size(), QSize(800, 500));
    dialog.set_names(std::vector<std::string>{"/a/1.mp3", "/a/2.txt"});
    dialog.show();
    EXPECT_EQ(rows_of(dialog.list()), (std::vector<std::string>{"/a/1.mp3", "/a/2.txt"}));
    shoot(dialog, "files_dialog");
    // Filling again rebuilds the list, so the count stays 2 instead of doubling.
    dialog.fill_list();
    EXPECT_EQ(dialog.list()->count(), 2);
    // With no names, fill_list empties the list.
    dialog.set_names(std::nullopt);
    dialog.fill_list();
    EXPECT_EQ(dialog.list()->count(), 0);
    dialog.reject();
}

TEST(ResultDialogs, SortedTreeAndItsButtons) {
    sample_tree t;
    quiet_stdout quiet;
    // The sort runs in memory only here; write_sorted is never called, so nothing is written.
    MP3_SORT sorter({t.root / "in/a.mp3", t.root / "in/b.mp3"});
    sorter.sort();
    DISPLAY_SORTED_DIALOG dialog;
    EXPECT_EQ(bytes(dialog.windowTitle()), "Sortierte Files");
    EXPECT_EQ(dialog.size(), QSize(800, 500));
    EXPECT_EQ(bytes(dialog.ok_button()->text()), "Speichern");
    EXPECT_EQ(bytes(dialog.cancel_button()->text()), "Abbrechen");
    dialog.set_result(&sorter.sorted(), t.root / "out/");
    dialog.show();
    ASSERT_EQ(dialog.tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* top = dialog.tree()->topLevelItem(0);
    EXPECT_EQ(node_text(top), t.root / "out/");
    // "Unreconizable" comes first, then the artist folders.
    EXPECT_EQ(child_texts(top), (std::vector<std::string>{"Unreconizable", "Band"}));
    EXPECT_EQ(child_texts(top->child(0)), std::vector<std::string>{"b.mp3"});
    EXPECT_EQ(child_texts(top->child(1)), std::vector<std::string>{std::string("Band - Tune\0.mp3", 16)});
    shoot(dialog, "sorted_dialog");
    // Closing the window without pressing a button leaves is_save false.
    dialog.close();  // the window's close: no saving
    EXPECT_FALSE(dialog.is_save());

    DISPLAY_SORTED_DIALOG saving;
    MP3_SORT empty({});
    saving.set_result(&empty.sorted(), std::nullopt);
    saving.show();
    // Without an output directory, the top node's text is empty.
    EXPECT_EQ(node_text(saving.tree()->topLevelItem(0)), "");
    // The "Unreconizable" folder is shown even when no file is in it.
    EXPECT_EQ(child_texts(saving.tree()->topLevelItem(0)), std::vector<std::string>{"Unreconizable"});
    saving.ok_button()->click();
    EXPECT_TRUE(saving.is_save());
}

TEST(ResultDialogs, CdTree) {
    DIRECTORY_COLLECTION dirs;
    // Each directory is named "/m/album N", with N being the count before this one is added plus
    // one.
    for (double s : {400.0, 300.0, 300.0, 200.0})
        dirs.extend(std::make_shared<DIRECTORY_CLASS>("/m/album " + std::to_string(dirs.count() + 1), s));
    // Sizes 400, 300, 300 and 200 against a capacity of 650 give two CDs: 400 + 200 on the first
    // and 300 + 300 on the second.
    PATH_DISTRIBUTER planner(dirs, 650.0);
    DISPLAY_DISTRIBUTED_DIALOG dialog;
    EXPECT_EQ(bytes(dialog.windowTitle()), "CD-Übersicht");
    EXPECT_EQ(dialog.size(), QSize(800, 500));
    dialog.set_collection(&planner.distribute());
    dialog.show();
    QTreeWidgetItem* top = dialog.tree()->topLevelItem(0);
    EXPECT_EQ(node_text(top), "CDs:");
    EXPECT_EQ(child_texts(top), (std::vector<std::string>{"CD 1", "CD 2"}));
    // Each entry reads "last path component: path, size: N".
    EXPECT_EQ(child_texts(top->child(0)), (std::vector<std::string>{"album 1: /m/album 1, size: 400",
                                                                    "album 4: /m/album 4, size: 200"}));
    EXPECT_EQ(dialog.cd_number(), 2);
    shoot(dialog, "cd_dialog");
    dialog.reject();

    PATH_DISTRIBUTER none(DIRECTORY_COLLECTION{}, 650.0);
    DISPLAY_DISTRIBUTED_DIALOG empty;
    empty.set_collection(&none.distribute());
    empty.show();
    QTreeWidgetItem* empty_top = empty.tree()->topLevelItem(0);
    // An empty collection still shows one CD with no entries.
    EXPECT_EQ(child_texts(empty_top), std::vector<std::string>{"CD 1"});
    EXPECT_EQ(empty_top->child(0)->childCount(), 0);
    empty.reject();
}

TEST(ResultDialogs, CdTreeListsSetAsideDirectoriesAfterTheCds) {
    temp_dir root;
    for (const char* d : {"Album A", "Album B", "Box Set", "Gone"}) make_directory(root / d);
    make_sparse_file(root / "Album A/f", 400ull << 20);
    make_sparse_file(root / "Album B/f", 300ull << 20);
    make_sparse_file(root / "Box Set/f", 700ull << 20);
    fs::remove(root / "Gone");
    // Box Set at 700 exceeds 650, and Gone no longer exists; both are set aside, while Album A and
    // Album B (400 + 300 = 700) need a CD each.
    PATH_DISTRIBUTER planner({root / "Album A", root / "Box Set", root / "Gone", root / "Album B"}, 650.0);
    DISPLAY_DISTRIBUTED_DIALOG dialog;
    dialog.set_collection(&planner.distribute());
    dialog.set_set_aside(planner.set_aside());
    dialog.show();
    ASSERT_EQ(dialog.tree()->topLevelItemCount(), 2);
    QTreeWidgetItem* cds = dialog.tree()->topLevelItem(0);
    EXPECT_EQ(node_text(cds), "CDs:");
    EXPECT_EQ(child_texts(cds), (std::vector<std::string>{"CD 1", "CD 2"}));
    EXPECT_EQ(child_texts(cds->child(0)), std::vector<std::string>{"Album A: " + root / "Album A" + ", size: 400"});
    EXPECT_EQ(child_texts(cds->child(1)), std::vector<std::string>{"Album B: " + root / "Album B" + ", size: 300"});
    QTreeWidgetItem* left_out = dialog.tree()->topLevelItem(1);
    EXPECT_EQ(node_text(left_out), "Nicht verteilt:");
    // A directory too large for any CD shows its size in MiB with "Passt auf keine CD"; a missing
    // one shows only its path with "Nicht gefunden".
    EXPECT_EQ(child_texts(left_out),
              (std::vector<std::string>{"Box Set: " + root / "Box Set" + ", size: 700 MiB (Passt auf keine CD)",
                                        "Gone: " + root / "Gone" + " (Nicht gefunden)"}));
    // The set-aside branch is shown expanded.
    EXPECT_TRUE(left_out->isExpanded());
    shoot(dialog, "cd_dialog_set_aside");
    dialog.reject();

    // Nothing set aside: the tree holds the CDs only.
    PATH_DISTRIBUTER fits({root / "Album A"}, 650.0);
    DISPLAY_DISTRIBUTED_DIALOG plain;
    plain.set_collection(&fits.distribute());
    plain.set_set_aside(fits.set_aside());
    plain.show();
    // With nothing set aside, there is no second top-level item.
    EXPECT_EQ(plain.tree()->topLevelItemCount(), 1);
    plain.reject();
}

// Chooses root/in as the folder to sort and root/out as the output.
void choose_in_and_out(DIRECTORY_DIALOG& chooser) {
    MY_TREE_NODE* top = node(chooser.tree()->topLevelItem(0));
    top->setExpanded(true);
    // Indices 1 and 2 rely on the sorted children cds, in, out.
    chooser.tree()->setCurrentItem(top->child_node(1));  // in
    // Clicking the buttons goes through the dialog's signal connections rather than calling the
    // slots directly.
    chooser.add_button()->click();
    chooser.tree()->setCurrentItem(top->child_node(2));  // out
    chooser.set_output_button()->click();
}

// Through the real modal dialogs: choose, look at the files, save.
TEST(MainWindowJobs, SortingJobWritesAfterSpeichern) {
    sample_tree t;
    quiet_stdout quiet;
    MAIN_WINDOW window;
    window.root_directory()->setText(QString::fromStdString(t.root.path()));
    window.show();
    bool files_seen = false, sorted_seen = false;
    // Each timer is armed inside the previous step before the click that ends that dialog, because
    // on_sort opens the next dialog with exec as soon as the previous one returns.
    when_shown<DIRECTORY_DIALOG>([&](DIRECTORY_DIALOG& chooser) {
        choose_in_and_out(chooser);
        when_shown<DISPLAY_FILES_DIALOG>([&](DISPLAY_FILES_DIALOG& files) {
            files_seen = true;
            // The chooser added in/ and in/sub/, so the files come from both directories: a, b,
            // then c.
            EXPECT_EQ(rows_of(files.list()), (std::vector<std::string>{t.root / "in/a.mp3", t.root / "in/b.mp3",
                                                                       t.root / "in/sub/c.mp3"}));
            when_shown<DISPLAY_SORTED_DIALOG>([&](DISPLAY_SORTED_DIALOG& sorted) {
                sorted_seen = true;
                EXPECT_EQ(node_text(sorted.tree()->topLevelItem(0)), t.root / "out/");
                sorted.ok_button()->click();
            });
            // Closing ends the files dialog's exec, after which the sort runs and the sorted
            // dialog, already watched, opens.
            files.close();
        });
        chooser.ok_button()->click();
    });
    window.file_sort_button()->click();
    EXPECT_TRUE(files_seen);
    EXPECT_TRUE(sorted_seen);
    // The tagged file is copied byte for byte to Band/Band - Tune.mp3; the untagged c.mp3 goes to
    // Unreconizable under its own name.
    EXPECT_EQ(read_file(t.root / "out/Band/Band - Tune.mp3"), read_file(t.root / "in/a.mp3"));
    EXPECT_EQ(read_file(t.root / "out/Unreconizable/c.mp3"), filler(30));
    // The sorter's "Finished!" line lands in the captured sink.
    EXPECT_NE(quiet.sink.str().find("Finished!\n"), std::string::npos);
}

// Chooses root/in and root/out in the chooser, then saves.
void choose_in_and_out_and_save(DIRECTORY_DIALOG& chooser) {
    choose_in_and_out(chooser);
    when_shown<DISPLAY_FILES_DIALOG>([](DISPLAY_FILES_DIALOG& files) {
        when_shown<DISPLAY_SORTED_DIALOG>([](DISPLAY_SORTED_DIALOG& sorted) { sorted.ok_button()->click(); });
        files.close();
    });
    chooser.ok_button()->click();
}

TEST(MainWindowJobs, FilesThatCouldNotBeSavedAreShownInOneDialog) {
    struct not_saved {
        std::string source, target, reason;  // paths below the tree's root
    };
    struct row {
        const char* what;
        bool block_unreconizable;  // a plain file where that folder goes
        std::vector<not_saved> expected;  // empty: no dialog
    } rows[] = {
        {"all written: no dialog", false, {}},
        {"one folder cannot be made: its two files in one dialog",
         true,
         {{"in/b.mp3", "out/Unreconizable/b.mp3", "ein Teil des Pfads ist kein Verzeichnis"},
          {"in/sub/c.mp3", "out/Unreconizable/c.mp3", "ein Teil des Pfads ist kein Verzeichnis"}}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        sample_tree t;
        quiet_stdout quiet;
        // A plain file where the Unreconizable folder would go makes that folder impossible to
        // create, so both untagged files fail while the Band file is still written.
        if (r.block_unreconizable) write_file(t.root / "out/Unreconizable", "in the way");
        MAIN_WINDOW window;
        window.root_directory()->setText(QString::fromStdString(t.root.path()));
        window.show();

        // Counts every such dialog that comes up and closes it with "OK".
        int dialogs = 0;
        std::vector<std::string> shown_rows;
        // This watcher is not one-shot: it keeps polling for the whole run, so a second dialog
        // would show as dialogs == 2.
        QTimer watcher;
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            auto* failed = dynamic_cast<DISPLAY_UNWRITTEN_DIALOG*>(QApplication::activeModalWidget());
            if (failed == nullptr || !failed->isVisible()) return;
            ++dialogs;
            EXPECT_EQ(bytes(failed->windowTitle()), "Nicht gespeichert");
            EXPECT_EQ(bytes(failed->ok_button()->text()), "OK");
            shown_rows = rows_of(failed->list());
            shoot(*failed, "unwritten_dialog");
            failed->ok_button()->click();
        });
        watcher.start();
        when_shown<DIRECTORY_DIALOG>(choose_in_and_out_and_save);
        // Called directly; every dialog's exec nests inside this call, so the results are final
        // once it returns.
        window.on_sort();
        watcher.stop();

        std::vector<std::string> expected;
        for (const auto& e : r.expected)
            expected.push_back(t.root / e.source + " \u2192 " + t.root / e.target + ": " + e.reason);
        EXPECT_EQ(dialogs, r.expected.empty() ? 0 : 1);
        EXPECT_EQ(shown_rows, expected);
        // What could be written was written all the same.
        EXPECT_EQ(read_file(t.root / "out/Band/Band - Tune.mp3"), read_file(t.root / "in/a.mp3"));
    }
}

TEST(ResultDialogs, ReasonsInGerman) {
    struct row {
        int error;
        const char* text;
    } rows[] = {{ENOSPC, "kein Platz mehr auf dem Datenträger"},
                {EACCES, "keine Berechtigung"},
                {ENOENT, "nicht gefunden"},
                {EEXIST, "kein freier Name mehr"}};
    // reason_text maps an errno value to its German text.
    for (const auto& r : rows) EXPECT_EQ(bytes(DISPLAY_UNWRITTEN_DIALOG::reason_text(r.error)), r.text);
    DISPLAY_UNWRITTEN_DIALOG dialog;
    EXPECT_EQ(dialog.size(), QSize(800, 500));
    // set_files fills the list at once, without the dialog being shown.
    dialog.set_files({{"/a/x.mp3", "/out/Band/x.mp3", ENOSPC}});
    EXPECT_EQ(rows_of(dialog.list()),
              std::vector<std::string>{"/a/x.mp3 \u2192 /out/Band/x.mp3: kein Platz mehr auf dem Datenträger"});
}

TEST(MainWindowJobs, CancelAndNoOutputWriteNothing) {
    sample_tree t;
    quiet_stdout quiet;
    MAIN_WINDOW window;
    window.root_directory()->setText(QString::fromStdString(t.root.path()));

    // Cancelled choice: no further dialog.
    bool files_seen = false;
    when_shown<DIRECTORY_DIALOG>([](DIRECTORY_DIALOG& chooser) {
        // The top node is added, and then the dialog is cancelled, so input stays empty and
        // on_sort returns before any further dialog.
        chooser.tree()->setCurrentItem(chooser.tree()->topLevelItem(0));
        chooser.add_button()->click();
        chooser.cancel_button()->click();
    });
    // Passing &files_seen means that a files dialog which never comes records no failure.
    QTimer* watcher = when_shown<DISPLAY_FILES_DIALOG>([](DISPLAY_FILES_DIALOG& d) { d.close(); }, &files_seen);
    window.on_sort();
    EXPECT_FALSE(files_seen);
    // Stopped here because otherwise it would keep polling into the next part and close that
    // part's files dialog itself.
    watcher->stop();
    watcher->deleteLater();

    // OK with directories but without an output directory: both result
    // dialogs, and nothing written after "Speichern".
    bool sorted_seen = false;
    when_shown<DIRECTORY_DIALOG>([&](DIRECTORY_DIALOG& chooser) {
        MY_TREE_NODE* top = node(chooser.tree()->topLevelItem(0));
        top->setExpanded(true);
        // Only "in" is added and no output is set.
        chooser.tree()->setCurrentItem(top->child_node(1));
        chooser.add_button()->click();
        when_shown<DISPLAY_FILES_DIALOG>([&](DISPLAY_FILES_DIALOG& files) {
            when_shown<DISPLAY_SORTED_DIALOG>([&](DISPLAY_SORTED_DIALOG& sorted) {
                sorted_seen = true;
                sorted.ok_button()->click();
            });
            files.close();
        });
        chooser.ok_button()->click();
    });
    window.on_sort();
    EXPECT_TRUE(sorted_seen);
    // With no output, on_sort returns before write_sorted even after "Speichern", so out stays
    // empty and nothing prints "Finished!".
    EXPECT_TRUE(fs::is_empty(t.root / "out"));
    EXPECT_EQ(quiet.sink.str().find("Finished!"), std::string::npos);
}

TEST(MainWindowJobs, DistributionJobShowsThePlan) {
    sample_tree t;
    MAIN_WINDOW window;
    window.root_directory()->setText(QString::fromStdString(t.root / "cds"));
    std::vector<std::string> cds, first_cd;
    when_shown<DIRECTORY_DIALOG>([&](DIRECTORY_DIALOG& chooser) {
        // The distribution job opens the chooser in leaf mode.
        EXPECT_TRUE(chooser.only_leaf_directories());
        chooser.tree()->setCurrentItem(chooser.tree()->topLevelItem(0));
        // Adding the top of cds gives the leaves x and y/z; the loop link is not followed.
        chooser.add_button()->click();
        when_shown<DISPLAY_DISTRIBUTED_DIALOG>([&](DISPLAY_DISTRIBUTED_DIALOG& plan) {
            QTreeWidgetItem* top = plan.tree()->topLevelItem(0);
            cds = child_texts(top);
            first_cd = child_texts(top->child(0));
            plan.close();
        });
        chooser.ok_button()->click();
    });
    window.on_distribute();
    EXPECT_EQ(cds, (std::vector<std::string>{"CD 1", "CD 2"}));
    // 400 + 300 exceeds 650, so x alone fills CD 1.
    EXPECT_EQ(first_cd, (std::vector<std::string>{"x: " + t.root / "cds/x" + ", size: 400"}));
}

TEST(MainWindowJobs, DistributionJobShowsWhatNoCdHolds) {
    sample_tree t;
    make_directory(t.root / "cds/big");
    make_sparse_file(t.root / "cds/big/f", 700ull << 20);
    MAIN_WINDOW window;
    window.root_directory()->setText(QString::fromStdString(t.root / "cds"));
    std::vector<std::string> cds, left_out;
    when_shown<DIRECTORY_DIALOG>([&](DIRECTORY_DIALOG& chooser) {
        chooser.tree()->setCurrentItem(chooser.tree()->topLevelItem(0));
        chooser.add_button()->click();
        // x is removed after it was added but before OK, so the planner finds it missing.
        fs::remove_all(t.root / "cds/x");  // gone before OK
        when_shown<DISPLAY_DISTRIBUTED_DIALOG>([&](DISPLAY_DISTRIBUTED_DIALOG& plan) {
            QTreeWidgetItem* top = plan.tree()->topLevelItem(0);
            cds = child_texts(top);
            if (plan.tree()->topLevelItemCount() == 2) left_out = child_texts(plan.tree()->topLevelItem(1));
            plan.close();
        });
        chooser.ok_button()->click();
    });
    window.on_distribute();
    // Only y/z fits on a CD; big (700) and the vanished x are listed under the set-aside branch.
    EXPECT_EQ(cds, std::vector<std::string>{"CD 1"});
    EXPECT_EQ(left_out, (std::vector<std::string>{
                            "big: " + t.root / "cds/big" + ", size: 700 MiB (Passt auf keine CD)",
                            "x: " + t.root / "cds/x" + " (Nicht gefunden)"}));
}

}  // namespace
}  // namespace tunesift
