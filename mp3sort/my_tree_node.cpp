/*
 * Builds the program's tree node. A text-only node has no node path and counts as populated. A
 * directory node shows its path as a tooltip and starts unpopulated.
 */
#include "mp3sort/my_tree_node.hpp"

namespace tunesift {

MY_TREE_NODE::MY_TREE_NODE(const std::string& text) : text_(text) {
    setText(0, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

MY_TREE_NODE::MY_TREE_NODE(const std::string& text, const std::string& node_path, const std::string& directory)
    : text_(text), data_(node_path), directory_(directory), populated_(false) {
    setText(0, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    setToolTip(0, QString::fromUtf8(node_path.data(), static_cast<qsizetype>(node_path.size())));
    // Shows the expand arrow before any children exist, so its children can be added when the node
    // is opened.
    setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

}  // namespace tunesift
