// The two roles a saver's surfaces take: the session lock's surface (one per output, shown while
// the compositor keeps the session locked) and the layer-shell overlay.
#include <algorithm>

#include "Host.h"
#include "ext-session-lock-v1-server-protocol.h"
#include "wlr-layer-shell-unstable-v1-server-protocol.h"

// A role object goes with its resource, and its surface is free for another role.
template <typename Role, Role* Surface::*slot, std::vector<Role*> Host::*list>
static void destroyRole(wl_resource* r) {
  // Runs as the resource's destroy handler, so it covers a client's request and a disconnect
  // alike. The surface's pointer is cleared before the role is freed, and it may already be null.
  auto* role = dataOf<Role>(r);
  if (role->surface) role->surface->*slot = nullptr;
  erase(host.*list, role);
  delete role;
}

// A surface takes one role, and before it has shown anything; else the request is an error.
static bool freeForRole(wl_resource* request, const Surface& s, uint32_t roleError,
                        uint32_t constructedError) {
  // The error codes come from the caller because each protocol numbers its own. Posting an error
  // ends the client's connection, so on false the caller just returns.
  if (s.lockRole || s.layerRole)
    wl_resource_post_error(request, roleError, "the surface has a role already");
  else if (s.hasBuffer)
    wl_resource_post_error(request, constructedError, "the surface has a buffer");
  else
    return true;
  return false;
}

// --- the session lock ---------------------------------------------------------------------------

void Host::checkLocked() {
  // Called again on each lock surface's commit; lockedSent keeps the event to one for each lock.
  if (!lock || lock->lockedSent) return;
  // With no output to loop over, the test below would pass by itself, so the starting value is
  // false then and nothing is reported as locked.
  bool everyOutput = firstOutput() != nullptr;
  for (auto& o : outputs) {
    // A removed output can stay in the list, since clients' resources point into it, but it needs
    // no surface.
    if (o.removed) continue;
    everyOutput =
        everyOutput && std::any_of(lockSurfaces.begin(), lockSurfaces.end(), [&](LockSurface* l) {
          return l->lock == lock && l->output == &o && l->surface && l->surface->hasBuffer;
        });
  }
  if (!everyOutput) return;
  lock->lockedSent = true;
  locked = true;
  ext_session_lock_v1_send_locked(lock->resource);
}

// Checks a commit against the three rules of the lock protocol, each broken one being an error
// that ends the client. A commit that passes may have covered the last bare output, so the lock is
// checked again.
void commitLockSurface(Surface& s) {
  LockSurface& l = *s.lockRole;
  if (!l.acked)
    return wl_resource_post_error(l.resource,
                                  EXT_SESSION_LOCK_SURFACE_V1_ERROR_COMMIT_BEFORE_FIRST_ACK,
                                  "commit before the first ack_configure");
  if (!s.hasBuffer)
    return wl_resource_post_error(l.resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_NULL_BUFFER,
                                  "a lock surface needs a buffer");
  // The size must match exactly: a buffer of 1919 by 1080 on an output of 1920 by 1080 is an
  // error.
  if (l.output && (s.width != l.output->width || s.height != l.output->height))
    return wl_resource_post_error(l.resource, EXT_SESSION_LOCK_SURFACE_V1_ERROR_DIMENSIONS_MISMATCH,
                                  "the buffer is %dx%d, the output %dx%d", s.width, s.height,
                                  l.output->width, l.output->height);
  host.checkLocked();
}

static const struct ext_session_lock_surface_v1_interface lockSurfaceImpl = {
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
    [](wl_client*, wl_resource* r, uint32_t serial) {
      auto* l = dataOf<LockSurface>(r);
      // An acknowledgement with another serial is ignored, and the next commit then fails as
      // coming before the first one.
      if (serial == l->serial) l->acked = true;
    },
};

static void getLockSurface(wl_client* client, wl_resource* r, uint32_t id,
                           wl_resource* surfaceResource, wl_resource* outputResource) {
  auto* lock = dataOf<Lock>(r);
  auto* surface = dataOf<Surface>(surfaceResource);
  auto* output = dataOf<Output>(outputResource);
  if (!freeForRole(r, *surface, EXT_SESSION_LOCK_V1_ERROR_ROLE,
                   EXT_SESSION_LOCK_V1_ERROR_ALREADY_CONSTRUCTED))
    return;
  // Only surfaces of the same lock count as duplicates; one left over from an earlier lock does
  // not stand in the way.
  for (auto* other : host.lockSurfaces)
    if (other->lock == lock && other->output == output)
      return wl_resource_post_error(r, EXT_SESSION_LOCK_V1_ERROR_DUPLICATE_OUTPUT,
                                    "a second surface for %s", output->name.c_str());
  auto* l =
      new LockSurface{wl_resource_create(client, &ext_session_lock_surface_v1_interface, 1, id),
                      lock, surface, output, wl_display_next_serial(host.display)};
  wl_resource_set_implementation(l->resource, &lockSurfaceImpl, l,
                                 destroyRole<LockSurface, &Surface::lockRole, &Host::lockSurfaces>);
  surface->lockRole = l;
  host.lockSurfaces.push_back(l);
  // Sent at once, with the serial kept in the object so that the acknowledgement can be matched.
  // The client has to wait for it before its first commit.
  ext_session_lock_surface_v1_send_configure(l->resource, l->serial, output->width, output->height);
}

// The requests are destroy, get_lock_surface and unlock_and_destroy. Plain destroy is allowed only
// before the locked event and the unlock only after it, so lockedSent decides both. A refused lock
// never had the event and can simply be destroyed.
static const struct ext_session_lock_v1_interface lockImpl = {
    [](wl_client*, wl_resource* r) {
      if (dataOf<Lock>(r)->lockedSent)
        return wl_resource_post_error(r, EXT_SESSION_LOCK_V1_ERROR_INVALID_DESTROY,
                                      "destroy after locked");
      wl_resource_destroy(r);
    },
    getLockSurface,
    [](wl_client*, wl_resource* r) {
      auto* lock = dataOf<Lock>(r);
      if (!lock->lockedSent)
        return wl_resource_post_error(r, EXT_SESSION_LOCK_V1_ERROR_INVALID_UNLOCK,
                                      "unlock before locked");
      // Tells destroyLock, which runs inside the next call, that this end is an unlock.
      lock->unlockRequested = true;
      wl_resource_destroy(r);
    },
};

// Whatever way the lock object goes, only unlock_and_destroy unlocks: a client that dies leaves
// the session locked.
static void destroyLock(wl_resource* r) {
  auto* lock = dataOf<Lock>(r);
  if (lock->unlockRequested) {
    host.locked = false;
    host.unlocked = true;
  }
  // Lock surfaces can outlive their lock. Clearing the pointer keeps them from reaching freed
  // memory and takes them out of the focus search and the locked check.
  for (auto* l : host.lockSurfaces)
    if (l->lock == lock) l->lock = nullptr;
  // A refused lock was never host.lock, so its end leaves the standing one alone.
  if (host.lock == lock) host.lock = nullptr;
  delete lock;
}

static void requestLock(wl_client* client, wl_resource*, uint32_t id) {
  auto* lock = new Lock{wl_resource_create(client, &ext_session_lock_v1_interface, 1, id)};
  wl_resource_set_implementation(lock->resource, &lockImpl, lock, destroyLock);
  // A lock is refused when the test asks, or while another client's lock stands; a session left
  // locked by a client that died may be taken over.
  if (host.refuseLock || host.lock) {
    // The refused object lives on until its client destroys it, but it does not become host.lock,
    // so its surfaces cannot lock the session.
    host.lockRefused = true;
    ext_session_lock_v1_send_finished(lock->resource);
    return;
  }
  host.lock = lock;
  host.lockClientAlive = true;
  host.unlocked = false;
  // The host has one listener for this, and it may still be linked to an earlier client that
  // unlocked and stayed connected. A listener can be in only one list at a time.
  host.lockClientGone.unlink();
  wl_client_add_destroy_listener(client, host.lockClientGone.on([] {
    host.lockClientAlive = false;
    host.lockClientGone.unlink();
  }));
  host.checkLocked();
}

static const struct ext_session_lock_manager_v1_interface lockManagerImpl = {
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
    requestLock,
};

// --- the layer shell
// --------------------------------------------------------------------------------

void closeLayerSurfacesOn(const Output& o) {
  for (auto* l : host.layerSurfaces)
    if (l->output == &o && !l->closed) {
      // Marking it closed sends the event once and makes later commits do nothing. The object
      // itself stays until the client destroys it.
      l->closed = true;
      zwlr_layer_surface_v1_send_closed(l->resource);
    }
}

// The first commit, without a buffer, asks for the configure; buffers come after its ack.
void commitLayerSurface(Surface& s) {
  LayerSurface& l = *s.layerRole;
  if (l.closed) return;
  // The output is not null here: a layer surface made without one is closed from the start and has
  // returned above. The size is always the whole output's, whatever the client asked for.
  if (!l.configureSent) {
    if (s.hasBuffer)
      return wl_resource_post_error(l.resource, ZWLR_LAYER_SHELL_V1_ERROR_ALREADY_CONSTRUCTED,
                                    "the first commit carries a buffer");
    l.configureSent = true;
    zwlr_layer_surface_v1_send_configure(l.resource, wl_display_next_serial(host.display),
                                         l.output->width, l.output->height);
  } else if (s.hasBuffer && !l.acked) {
    wl_resource_post_error(l.resource, ZWLR_LAYER_SURFACE_V1_ERROR_INVALID_SURFACE_STATE,
                           "a buffer before the configure was acknowledged");
  }
}

// Size, anchors, zone and margins are accepted and ignored, because an overlay is always given its
// whole output. Any serial counts as an acknowledgement. Keyboard interactivity and layer are kept
// for choosing the focus and what is shown.
static const struct zwlr_layer_surface_v1_interface layerSurfaceImpl = {
    [](wl_client*, wl_resource*, uint32_t, uint32_t) {},                  // set_size
    [](wl_client*, wl_resource*, uint32_t) {},                            // set_anchor
    [](wl_client*, wl_resource*, int32_t) {},                             // set_exclusive_zone
    [](wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) {},  // set_margin
    [](wl_client*, wl_resource* r, uint32_t interactivity) {
      dataOf<LayerSurface>(r)->keyboardInteractivity = interactivity;
    },
    [](wl_client*, wl_resource*, wl_resource*) {},  // get_popup
    [](wl_client*, wl_resource* r, uint32_t) { dataOf<LayerSurface>(r)->acked = true; },
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
    [](wl_client*, wl_resource* r, uint32_t layer) { dataOf<LayerSurface>(r)->layer = layer; },
};

static void getLayerSurface(wl_client* client, wl_resource* r, uint32_t id,
                            wl_resource* surfaceResource, wl_resource* outputResource,
                            uint32_t layer, const char*) {
  auto* surface = dataOf<Surface>(surfaceResource);
  if (!freeForRole(r, *surface, ZWLR_LAYER_SHELL_V1_ERROR_ROLE,
                   ZWLR_LAYER_SHELL_V1_ERROR_ALREADY_CONSTRUCTED))
    return;
  if (layer > ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY)
    return wl_resource_post_error(r, ZWLR_LAYER_SHELL_V1_ERROR_INVALID_LAYER, "no layer %u", layer);
  // A client may leave the output open by passing none; it then gets the first one.
  auto* output = outputResource ? dataOf<Output>(outputResource) : host.firstOutput();
  auto* l = new LayerSurface{
      wl_resource_create(client, &zwlr_layer_surface_v1_interface, wl_resource_get_version(r), id),
      surface, output, layer};
  wl_resource_set_implementation(
      l->resource, &layerSurfaceImpl, l,
      destroyRole<LayerSurface, &Surface::layerRole, &Host::layerSurfaces>);
  surface->layerRole = l;
  host.layerSurfaces.push_back(l);
  // With no usable output the role is still created, so the client has an object to destroy, but
  // it starts closed and is passed over from then on.
  if (!output || output->removed) {
    l->closed = true;
    zwlr_layer_surface_v1_send_closed(l->resource);
  }
}

static const struct zwlr_layer_shell_v1_interface layerShellImpl = {
    getLayerSurface,
    [](wl_client*, wl_resource* r) { wl_resource_destroy(r); },
};

// --- keyboard focus
// ---------------------------------------------------------------------------------

Surface* Host::keyboardFocus() {
  // A lock takes the keys from the moment it is accepted, even before the locked event. The test
  // that l->lock is set matters once the client has died: its surfaces' lock and the host's are
  // both null then, and comparing them alone would count as a match. With several outputs, the
  // first in the list that has a lock surface gets the keys.
  if (locked || lock) {
    // While the session is locked nothing but the lock's surfaces gets keys, and nothing at all
    // once its client is gone.
    for (auto& o : outputs)
      for (auto* l : lockSurfaces)
        if (!o.removed && l->lock && l->lock == lock && l->output == &o && l->surface)
          return l->surface;
    return nullptr;
  }
  // Goes in order of creation, not by layer: the first open surface that shows a buffer and asked
  // for keys wins.
  for (auto* l : layerSurfaces)
    if (!l->closed && l->surface && l->surface->hasBuffer &&
        l->keyboardInteractivity != ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE)
      return l->surface;
  return nullptr;
}

// Version 3 of the layer shell covers the set_layer and shell destroy requests implemented above,
// which came after version 1.
void createShellGlobals() {
  static const GlobalImpl lockManager{&ext_session_lock_manager_v1_interface, &lockManagerImpl};
  static const GlobalImpl layerShell{&zwlr_layer_shell_v1_interface, &layerShellImpl};
  addGlobal(lockManager, 1);
  addGlobal(layerShell, 3);
}
