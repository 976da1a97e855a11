/*
 * Follows a touch over a menu and shows which item it is on. Pressing picks the item under the
 * touch, moving passes the highlight along, and lifting activates the item if the touch is still
 * over it; a cancelled touch only clears the highlight. `m_selected` is a bare address that owns
 * nothing, so the handlers that follow a press go through `selectedItem` before they use it.
 */
#include "engine/ui/Menu.h"

#include <algorithm>

namespace ck {

std::unique_ptr<MenuItemImage> MenuItemImage::create(const std::string& normalImage,
                                                     const std::string& selectedImage,
                                                     Callback cb) {
    auto item = std::make_unique<MenuItemImage>();
    item->setAnchorPoint({0.5f, 0.5f});
    item->setNormalImage(Sprite::create(normalImage));
    item->setSelectedImage(Sprite::create(selectedImage));
    item->m_callback = std::move(cb);
    return item;
}

// A null sprite leaves the old picture in place. The item takes its size from the normal picture,
// not from the selected one.
void MenuItemImage::setNormalImage(std::unique_ptr<Sprite> sprite) {
    if (!sprite) return;
    if (m_normal) m_normal->removeFromParent();
    sprite->setAnchorPoint({0, 0});
    setContentSize(sprite->getContentSize());
    m_normal = addChild(std::move(sprite));
    // A picture replaced while the item is pressed stays hidden until release, so the two never
    // show together.
    if (m_selected) m_normal->setVisible(!m_selected->isVisible());
}

void MenuItemImage::setSelectedImage(std::unique_ptr<Sprite> sprite) {
    if (!sprite) return;
    if (m_selected) m_selected->removeFromParent();
    sprite->setAnchorPoint({0, 0});
    sprite->setVisible(false);
    m_selected = addChild(std::move(sprite));
}

// Without a selected picture the normal one stays, so the item does not vanish when pressed.
void MenuItemImage::selected() {
    if (m_selected) {
        m_selected->setVisible(true);
        if (m_normal) m_normal->setVisible(false);
    }
}

void MenuItemImage::unselected() {
    if (m_selected) m_selected->setVisible(false);
    if (m_normal) m_normal->setVisible(true);
}

void MenuItemImage::activate() {
    if (m_enabled && m_callback) m_callback(this);
}

const std::string* MenuItemImage::imageName() const {
    return m_normal ? m_normal->imageName() : nullptr;
}

Menu::Menu() {
    auto listener = std::make_unique<TouchOneByOneListener>();
    listener->setSwallowTouches(true);
    // True only when an item was pressed; a menu hidden by itself or by a parent takes no touch.
    listener->onTouchBegan = [this](Touch* t) {
        if (!visibleChain()) return false;
        m_selected = itemAt(t);
        if (!m_selected) return false;
        m_selected->selected();
        return true;
    };
    listener->onTouchMoved = [this](Touch* t) {
        MenuItemImage* now = itemAt(t);
        MenuItemImage* was = selectedItem();
        if (now == was) return;
        if (was) was->unselected();
        // Sliding off stores null but the touch is still followed, so sliding onto an item
        // highlights it.
        m_selected = now;
        if (m_selected) m_selected->selected();
    };
    listener->onTouchEnded = [this](Touch* t) {
        MenuItemImage* item = selectedItem();
        // Cleared before activation, since the callback may change the menu; no member is used
        // after it.
        m_selected = nullptr;
        if (!item) return;
        item->unselected();
        // Only a touch that ends over the item it is on activates it, moves or not.
        if (visibleChain() && itemAt(t) == item) item->activate();
    };
    listener->onTouchCancelled = [this](Touch*) {
        if (MenuItemImage* item = selectedItem()) item->unselected();
        m_selected = nullptr;
    };
    addEventListener(std::move(listener));
}

bool Menu::visibleChain() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Only addresses are compared, so a freed item is never dereferenced.
MenuItemImage* Menu::selectedItem() const {
    // The item may have been removed (and freed) since the touch began.
    const auto& kids = getChildren();
    return std::find(kids.begin(), kids.end(), m_selected) != kids.end() ? m_selected : nullptr;
}

// Goes from the last child to the first, so of overlapping items the one added later wins. The
// touch is converted to the menu's space, in which its children's boxes are given.
MenuItemImage* Menu::itemAt(Touch* touch) {
    Vec2 p = convertToNodeSpace(touch->getLocation());
    const auto& kids = getChildren();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemImage*>(*it);
        if (item && item->isVisible() && item->isEnabled() &&
            item->getBoundingBox().containsPoint(p))
            return item;
    }
    return nullptr;
}

} // namespace ck
